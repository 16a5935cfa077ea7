# The README quotes what lives elsewhere: the library example
# (examples/consumer/main.cpp, shown whole), what it prints, and the tool's
# usage line. Fails when a quote no longer matches its source.
#   cmake -DREADME=<file> -DEXAMPLE_SOURCE=<file> -DEXAMPLE=<program>
#         -DTOOL=<program> [-DEMULATOR=<program to run them under>]
#         -P readme_check.cmake
# Output is compared with LF line ends, whatever the programs' own.
file(READ "${README}" readme)
set(failures "")

function(expect_quoted what text)
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    set(failures "${failures}\nthe README does not quote ${what} as it stands:\n${text}" PARENT_SCOPE)
  endif()
endfunction()

file(READ "${EXAMPLE_SOURCE}" source)
expect_quoted("${EXAMPLE_SOURCE}" "```cpp\n${source}```\n")

execute_process(COMMAND ${EMULATOR} "${EXAMPLE}" OUTPUT_VARIABLE printed RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" printed "${printed}")
if(NOT status EQUAL 0 OR printed STREQUAL "")
  message(FATAL_ERROR "${EXAMPLE} failed (${status})")
endif()
expect_quoted("what the example prints" "```\n${printed}```\n")

# A misspelt option makes the tool print its usage line.
execute_process(COMMAND ${EMULATOR} "${TOOL}" -x OUTPUT_VARIABLE console)
string(REPLACE "\r\n" "\n" console "${console}")
string(REGEX MATCH "\nUsage: [^\n]*\n" usage "${console}")
if(usage STREQUAL "")
  message(FATAL_ERROR "${TOOL} -x printed no usage line:\n${console}")
endif()
expect_quoted("the usage line" "```${usage}```\n")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

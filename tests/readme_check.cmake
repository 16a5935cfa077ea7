# The README quotes what lives elsewhere: the library example
# (examples/consumer/main.cpp, shown whole), what it prints, and the tool's
# usage line. The Windows README.txt made from it (cmake/readme_txt.cmake)
# must give the same usage line and options, in plain ASCII text without
# Markdown, and no build steps. Fails when a quote no longer matches its
# source.
#   cmake -DREADME=<file> -DEXAMPLE_SOURCE=<file> -DEXAMPLE=<program>
#         -DTOOL=<program> -DREADME_TXT_TEMPLATE=<file> -DREADME_TXT_SCRIPT=<file>
#         [-DEMULATOR=<program to run them under>] -P readme_check.cmake
# Output is compared with LF line ends, whatever the programs' own.
cmake_minimum_required(VERSION 3.25)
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

# README.txt: the usage line as a block of its own, and every option of the
# usage line in the option table of both READMEs.
include("${README_TXT_SCRIPT}")
elkard_readme_txt("${README}" "${README_TXT_TEMPLATE}" 0.0.0 readme_txt)
string(REGEX REPLACE "^\n" "" usage_text "${usage}")
string(FIND "${readme_txt}" "\n    ${usage_text}" at)
if(at EQUAL -1)
  string(APPEND failures "\nREADME.txt does not give the usage line:\n${usage_text}")
endif()
string(REGEX MATCHALL "-[a-z] <" options "${usage_text}")
if(options STREQUAL "")
  message(FATAL_ERROR "no options in the usage line: ${usage_text}")
endif()
foreach(option IN LISTS options)
  string(SUBSTRING "${option}" 0 2 option)
  string(REGEX MATCH "\n\\| `${option} [^`]*` \\| ([^\n]*) \\|\n" row "${readme}")
  if(row STREQUAL "")
    string(APPEND failures "\nthe README's option table has no row for ${option}")
    continue()
  endif()
  string(REGEX MATCH "\n  ${option} [^\n]*\n      " entry "${readme_txt}")
  if(entry STREQUAL "")
    string(APPEND failures "\nREADME.txt's options have no entry for ${option}")
  endif()
endforeach()
# Plain text: ASCII, no Markdown marks, no build steps, the licence by the
# name it has in the ZIP.
string(REGEX MATCH "[^\n\t -~]" non_ascii "${readme_txt}")
if(NOT non_ascii STREQUAL "")
  string(APPEND failures "\nREADME.txt holds a character beyond ASCII: ${non_ascii}")
endif()
foreach(mark IN ITEMS "`" "**" "](" "<!--" "apt-get" "sudo " "cmake " "$ ")
  string(FIND "${readme_txt}" "${mark}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "\nREADME.txt holds \"${mark}\"")
  endif()
endforeach()
string(REGEX MATCHALL "LICENSE[.a-z]*" licence_names "${readme_txt}")
if(NOT licence_names OR NOT licence_names MATCHES "^LICENSE\\.txt(;LICENSE\\.txt)*$")
  string(APPEND failures "\nREADME.txt names the licence otherwise than LICENSE.txt: ${licence_names}")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

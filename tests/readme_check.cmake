# The README quotes what lives elsewhere: the library example
# (examples/consumer/main.cpp, shown whole), what it prints, and the tool's
# usage line and banner, and the manual page the version. The Windows
# README.txt made from it (cmake/readme_txt.cmake) must give the same usage
# line and options, in plain ASCII text without Markdown, and no build steps.
# Fails when a quote no longer matches its source.
#   cmake -DREADME=<file> -DEXAMPLE_SOURCE=<file> -DEXAMPLE=<program>
#         -DTOOL=<program> -DREADME_TXT_TEMPLATE=<file> -DREADME_TXT_SCRIPT=<file>
#         [-DEMULATOR=<program to run them under>] [-DMAN_PAGE=<file>]
#         -P readme_check.cmake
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

# The same run starts with the banner, which names the project's version:
# every run the README shows must start with it as it stands.
function(count_of text needle result)
  set(count 0)
  string(LENGTH "${needle}" length)
  string(FIND "${text}" "${needle}" at)
  while(NOT at EQUAL -1)
    math(EXPR count "${count} + 1")
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "${needle}" at)
  endwhile()
  set(${result} ${count} PARENT_SCOPE)
endfunction()
string(FIND "${console}" "Illegal option\n" banner_end)
string(SUBSTRING "${console}" 0 ${banner_end} banner)
string(REGEX MATCH "^ELKARD v[^\n]*\n" banner_line "${banner}")
if(banner_line STREQUAL "")
  message(FATAL_ERROR "${TOOL} -x printed no banner:\n${console}")
endif()
count_of("${readme}" "\nELKARD v" runs_shown)
count_of("${readme}" "\n${banner}" banners_as_printed)
if(runs_shown EQUAL 0 OR NOT banners_as_printed EQUAL runs_shown)
  string(APPEND failures "\nthe README shows ${runs_shown} runs, ${banners_as_printed} of them "
    "with the banner as the tool prints it:\n${banner}")
endif()

# The manual page names the same version, in its title and for the banner.
if(MAN_PAGE)
  file(READ "${MAN_PAGE}" man)
  string(REGEX REPLACE "^ELKARD v([^\n]*)\n$" "\\1" version "${banner_line}")
  foreach(quote "\"elkard ${version}\"" ".BR \"ELKARD v${version}\"")
    string(FIND "${man}" "${quote}" at)
    if(at EQUAL -1)
      string(APPEND failures "\n${MAN_PAGE} does not name the version as ${quote}")
    endif()
  endforeach()
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

# The user contract, as the README, the manual page and the Windows README.txt
# state it, against the tool: one test, so that none of them can drift.
#   - the README quotes what lives elsewhere as it stands: the library
#     example (examples/consumer/main.cpp, shown whole) and what it prints,
#     the tool's usage line and banner;
#   - every message of the tool (app/messages.hpp) is given by the manual
#     page; its failure messages are the README's table of failures and the
#     manual page's list of them, which README.txt gives too, and the manual
#     page marks exactly those without a line end;
#   - the exit statuses of the README's table of run ends are those of the
#     manual page's EXIT STATUS;
#   - the usage line's options are in the option tables of the README,
#     README.txt and the manual page; the sizes the README's rules for
#     damaged databases name are those the manual page's FILES name;
#   - README.txt is plain ASCII text without Markdown or build steps, and
#     says nothing that holds on Linux only.
# Messages hold placeholders where the tool prints a value: a printf
# conversion in the tool, a value or a capital letter (N) in the documents.
# Adding a message or a status to the tool therefore fails this test until
# each document gives it.
#   cmake -DREADME=<file> -DEXAMPLE_SOURCE=<file> -DEXAMPLE=<program>
#         -DTOOL=<program> -DMESSAGES=<app/messages.hpp> -DMAN_PAGE=<file>
#         -DREADME_TXT_TEMPLATE=<file> -DREADME_TXT_SCRIPT=<file>
#         [-DEMULATOR=<program to run them under>] -P user_contract.cmake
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
  list(APPEND usage_options ${option})
endforeach()
# Plain text: ASCII, no Markdown marks, no build steps, the licence by the
# name it has in the ZIP.
string(REGEX MATCH "[^\n\t -~]" non_ascii "${readme_txt}")
if(NOT non_ascii STREQUAL "")
  string(APPEND failures "\nREADME.txt holds a character beyond ASCII: ${non_ascii}")
endif()
foreach(mark IN ITEMS "`" "**" "](" "<!--" "apt-get" "sudo " "cmake --" "--preset" "$ ")
  string(FIND "${readme_txt}" "${mark}" at)
  if(NOT at EQUAL -1)
    string(APPEND failures "\nREADME.txt holds \"${mark}\"")
  endif()
endforeach()
# Nothing of what Linux alone has or does: the README marks such text in the
# parts README.txt is made from, and README.txt leaves it out.
string(REGEX MATCHALL
  "Linux|ulimit|rsync|mkfifo|FIFO|O_TMPFILE|/proc|flock|fdatasync|chmod|umask|SIG[A-Z]+|kill -9|symbolic link"
  linux_words "${readme_txt}")
if(linux_words)
  list(REMOVE_DUPLICATES linux_words)
  string(APPEND failures "\nREADME.txt holds what is true on Linux only (${linux_words}): mark it "
    "\"Linux only\" in the README")
endif()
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
file(READ "${MAN_PAGE}" man)
string(REGEX REPLACE "^ELKARD v([^\n]*)\n$" "\\1" version "${banner_line}")
foreach(quote "\"elkard ${version}\"" ".BR \"ELKARD v${version}\"")
  string(FIND "${man}" "${quote}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n${MAN_PAGE} does not name the version as ${quote}")
  endif()
endforeach()

# --- the manual page as text -------------------------------------------------
# One line of text for each line of the source: a font macro's words (the
# alternating ones, .BI and the like, joined without blanks), other macros
# and comments as empty lines, escapes as the characters they print.
function(roff_as_text line out)
  if(line MATCHES "^\\.(B|I|BI|IB|BR|RB|IR|RI) (.*)$")
    set(macro "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "\"[^\"]*\"|[^ \"]+" words "${CMAKE_MATCH_2}")
    list(TRANSFORM words REPLACE "^\"(.*)\"$" "\\1")
    if(macro STREQUAL "B" OR macro STREQUAL "I")
      list(JOIN words " " line)
    else()
      list(JOIN words "" line)
    endif()
  elseif(line MATCHES "^\\.")
    set(line "")
  endif()
  string(REPLACE "\\-" "-" line "${line}")
  string(REPLACE "\\(dq" "\"" line "${line}")
  string(REPLACE "\\(lq" "\"" line "${line}")
  string(REPLACE "\\(rq" "\"" line "${line}")
  string(REPLACE "\\&" "" line "${line}")
  string(REPLACE "\\e" "\\" line "${line}")
  string(REGEX REPLACE "\\\\f[BIRP]" "" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()
# The manual page's sections as text: man_<SECTION NAME> (blanks as _).
string(REPLACE ";" "\\;" man_source "${man}")
string(REPLACE "\n" ";" man_lines "${man_source}")
set(section "")
foreach(line IN LISTS man_lines)
  if(line MATCHES "^\\.SH (.*)$")
    string(REPLACE " " "_" section "${CMAKE_MATCH_1}")
    set(man_${section} "")
    continue()
  endif()
  # A .TP entry: its tag, the next line, on a line that starts with "@ ".
  if(line STREQUAL ".TP" OR line STREQUAL ".TQ")
    set(tag_next TRUE)
    continue()
  endif()
  roff_as_text("${line}" text)
  if(tag_next)
    set(text "@ ${text}")
    set(tag_next FALSE)
  endif()
  if(NOT section STREQUAL "")
    string(APPEND man_${section} "${text}\n")
  endif()
endforeach()
string(CONCAT man_text "${man_NAME}" "${man_SYNOPSIS}" "${man_DESCRIPTION}" "${man_OPTIONS}"
  "${man_DIAGNOSTICS}" "${man_EXIT_STATUS}" "${man_FILES}")

# --- the tool's messages -------------------------------------------------------
# Every constant of app/messages.hpp: its literals joined, escapes undone; a
# regular expression matching what a document writes for it.
file(READ "${MESSAGES}" messages_source)
string(REGEX MATCHALL "inline constexpr const char [A-Z_]+\\[\\] =[^;]*" declarations
  "${messages_source}")
set(tool_messages "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "char ([A-Z_]+)\\[" name "${declaration}")
  set(name "${CMAKE_MATCH_1}")
  # The banner names the version through a macro; the run above checks it.
  if(declaration MATCHES "\" +[A-Z_]+ +\"")
    continue()
  endif()
  string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*\"" literals "${declaration}")
  list(TRANSFORM literals REPLACE "^\"(.*)\"$" "\\1")
  list(JOIN literals "" text)
  string(REPLACE "\\\"" "\"" text "${text}")
  set(line_end FALSE)
  if(text MATCHES "\\\\n$")
    set(line_end TRUE)
  endif()
  string(REPLACE "\\n" "" text "${text}")
  set(line_end_${name} ${line_end})
  # What a document writes: the text as it stands, a value or a capital
  # letter for each conversion.
  set(pattern "${text}")
  foreach(special "\\" "." "*" "+" "?" "^" "$" "(" ")" "[" "]" "|")
    string(REPLACE "${special}" "\\${special}" pattern "${pattern}")
  endforeach()
  string(REGEX REPLACE "%[0-9]*ll[d]|%[0-9]*[d]" "([0-9]+|[A-Z])" pattern "${pattern}")
  string(REGEX REPLACE "%[0-9]*f" "([0-9]+\\\\.[0-9]+|[A-Z])" pattern "${pattern}")
  string(REPLACE "%s" "[^\n]+" pattern "${pattern}")
  set(pattern_${name} "${pattern}")
  list(APPEND tool_messages ${name})
  string(REGEX MATCH "${pattern}" found "${man_text}")
  if(found STREQUAL "")
    string(APPEND failures "\nthe manual page does not give the tool's message ${name}: ${text}")
  endif()
endforeach()
if(NOT tool_messages)
  message(FATAL_ERROR "no messages read from ${MESSAGES}")
endif()
# The tool's message a document's text stands for, or "".
function(message_of text out)
  set(${out} "" PARENT_SCOPE)
  foreach(name IN LISTS tool_messages)
    if(text MATCHES "^${pattern_${name}}$")
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# --- the failure messages --------------------------------------------------------
# The manual page lists them after "Failures." in DIAGNOSTICS, each the tag
# of an entry, "(no line end)" after those that have none.
string(FIND "${man_DIAGNOSTICS}" "\nFailures." at)
if(at EQUAL -1)
  message(FATAL_ERROR "${MAN_PAGE}: DIAGNOSTICS has no \"Failures.\"")
endif()
string(SUBSTRING "${man_DIAGNOSTICS}" ${at} -1 man_failures)
string(REGEX MATCHALL "\n@ [^\n]*" man_tags "${man_failures}")
set(man_failure_texts "")
foreach(tag IN LISTS man_tags)
  string(REGEX REPLACE "^\n@ " "" tag "${tag}")
  set(no_line_end FALSE)
  if(tag MATCHES "^(.*) \\(no line end\\)$")
    set(tag "${CMAKE_MATCH_1}")
    set(no_line_end TRUE)
  endif()
  list(APPEND man_failure_texts "${tag}")
  message_of("${tag}" name)
  if(name STREQUAL "")
    string(APPEND failures "\nthe manual page lists a failure the tool does not print: ${tag}")
  elseif(line_end_${name} AND no_line_end)
    string(APPEND failures "\nthe manual page marks \"${tag}\" (no line end); the tool ends it with one")
  elseif(NOT line_end_${name} AND NOT no_line_end)
    string(APPEND failures "\nthe manual page does not mark \"${tag}\" (no line end), as the tool prints it")
  endif()
endforeach()

# The README's table of failures: its rows start with the message quoted.
string(REGEX MATCH "\n\\| message \\| cause \\|\n\\|[-|]+\\|\n(\\|[^\n]*\n)+" table "${readme}")
if(table STREQUAL "")
  message(FATAL_ERROR "${README} has no table of failures (| message | cause |)")
endif()
string(REGEX MATCHALL "\n\\| `[^`]*`" rows "${table}")
set(readme_failure_texts "")
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\n\\| `(.*)`$" "\\1" text "${row}")
  list(APPEND readme_failure_texts "${text}")
  list(FIND man_failure_texts "${text}" at)
  if(at EQUAL -1)
    string(APPEND failures "\nthe README's failure \"${text}\" is not among the manual page's")
  endif()
  string(FIND "${readme_txt}" "\n  ${text}" at)
  if(at EQUAL -1)
    string(APPEND failures "\nREADME.txt does not give the failure \"${text}\"")
  endif()
endforeach()
foreach(text IN LISTS man_failure_texts)
  list(FIND readme_failure_texts "${text}" at)
  if(at EQUAL -1)
    string(APPEND failures "\nthe manual page's failure \"${text}\" is not in the README's table")
  endif()
endforeach()

# --- the exit statuses ---------------------------------------------------------------
# The README's table of run ends (| the run ends by | status | ... |): the
# statuses its rows start with; the manual page's EXIT STATUS: its entries.
string(REGEX MATCH "\n\\| the run ends by \\| status \\|[^\n]*\n\\|[-|]+\\|\n(\\|[^\n]*\n)+" table
  "${readme}")
if(table STREQUAL "")
  message(FATAL_ERROR "${README} has no table of run ends (| the run ends by | status |)")
endif()
string(REGEX MATCHALL "\n\\|[^|\n]*\\| [0-9]+[ ,|]" rows "${table}")
set(readme_statuses "")
foreach(row IN LISTS rows)
  string(REGEX MATCH "\\| ([0-9]+)[ ,|]$" status "${row}")
  list(APPEND readme_statuses ${CMAKE_MATCH_1})
endforeach()
string(REGEX MATCHALL "\n@ [0-9]+\n" man_statuses "\n${man_EXIT_STATUS}")
list(TRANSFORM man_statuses REPLACE "[^0-9]" "")
foreach(list readme_statuses man_statuses)
  list(REMOVE_DUPLICATES ${list})
  list(SORT ${list} COMPARE NATURAL)
endforeach()
if(NOT readme_statuses STREQUAL man_statuses OR readme_statuses STREQUAL "")
  string(APPEND failures "\nthe README's exit statuses (${readme_statuses}) are not the manual "
    "page's (${man_statuses})")
endif()

# --- options and the sizes of damaged databases ------------------------------------
foreach(option IN LISTS usage_options)
  string(REGEX MATCH "\n@ ${option} [a-z]+\n" entry "${man_OPTIONS}")
  if(entry STREQUAL "")
    string(APPEND failures "\nthe manual page's OPTIONS have no entry for ${option}")
  endif()
endforeach()
string(REGEX MATCH "\n### Damaged databases\n.*" damaged "${readme}")
string(REGEX REPLACE "\n## .*" "" damaged "${damaged}")
string(REGEX MATCHALL "[0-9][0-9][0-9]+ (characters|bytes)" sizes "${damaged}")
list(TRANSFORM sizes REPLACE " .*" "")
list(REMOVE_DUPLICATES sizes)
foreach(size IN LISTS sizes)
  if(NOT man_FILES MATCHES "(^|[^0-9])${size}([^0-9]|$)")
    string(APPEND failures "\nthe README's rules for damaged databases name ${size} characters; "
      "the manual page's FILES do not")
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

# The changes (CHANGELOG.md) in the form Debian reads a package's changelog:
#   elkard_debian_changelog(<CHANGELOG.md> <output> <package> <maintainer>
#                           [UNRELEASED <version> <seconds> <note>])
# CHANGELOG.md holds one section per release, newest first, headed
# "## <version> (<yyyy-mm-dd>)", each a list of "- " items whose further
# lines are indented. Each section becomes one entry
#   <package> (<version>) unstable; urgency=medium
#     * <item> ...
#    -- <maintainer>  <day>, <dd> <Mon> <yyyy> 00:00:00 +0000
# With UNRELEASED, the section "## Unreleased" above them becomes an entry
# too, for the build of those changes: its version, the moment of its date
# (seconds since 1970, as elkard_format_epoch takes them) and a note that
# heads its items, saying what the build is. Without it that section is left
# out. Ends configuring with an error when the file has no release section.
function(elkard_debian_changelog changes output package maintainer)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" UNRELEASED)
  file(STRINGS "${changes}" lines ENCODING UTF-8)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)  # for the day of the week
  set(text "")
  set(entry_end "")  # the trailer of the entry being written
  set(in_entry FALSE)
  set(versions "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ")
      string(APPEND text "${entry_end}")
      set(entry_end "")
      set(in_entry FALSE)
    endif()
    if(line STREQUAL "## Unreleased" AND arg_UNRELEASED)
      list(GET arg_UNRELEASED 0 version)
      list(GET arg_UNRELEASED 1 seconds)
      list(GET arg_UNRELEASED 2 note)
      elkard_format_epoch("${seconds}" "%a, %d %b %Y %H:%M:%S +0000" moment)
      string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n  * ${note}\n")
      set(entry_end "\n -- ${maintainer}  ${moment}\n\n")
      set(in_entry TRUE)
    elseif(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      set(version "${CMAKE_MATCH_1}")
      set(year "${CMAKE_MATCH_2}")
      math(EXPR month "${CMAKE_MATCH_3}")
      math(EXPR day "${CMAKE_MATCH_4}")
      # Sakamoto's rule for the day of the week (0 Sunday).
      math(EXPR month_index "${month} - 1")
      list(GET month_offsets ${month_index} offset)
      set(y ${year})
      if(month LESS 3)
        math(EXPR y "${y} - 1")
      endif()
      math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
      list(GET days ${weekday} weekday_name)
      list(GET months ${month_index} month_name)
      if(day LESS 10)
        set(day "0${day}")
      endif()
      string(APPEND text "${package} (${version}) unstable; urgency=medium\n\n")
      set(entry_end
        "\n -- ${maintainer}  ${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
      set(in_entry TRUE)
      list(APPEND versions "${version}")
    elseif(NOT in_entry)
      # Text before the first entry, and a section left out.
    elseif(line MATCHES "^- (.*)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(line MATCHES "^  +(.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  if(versions STREQUAL "")
    message(FATAL_ERROR "${changes} holds no release section (\"## <version> (<yyyy-mm-dd>)\")")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" entry_end "${entry_end}")
  file(WRITE "${output}" "${text}${entry_end}")
  list(GET versions 0 newest)
  if(NOT newest STREQUAL PROJECT_VERSION)
    message(WARNING "The newest release in ${changes} is ${newest}, the project's version "
      "${PROJECT_VERSION}: add its changes")
  endif()
endfunction()

# The changes (CHANGELOG.md) in the form Debian reads a package's changelog:
#   elkard_debian_changelog(<CHANGELOG.md> <output> <package> <maintainer>)
# CHANGELOG.md holds one section per release, newest first, headed
# "## <version> (<yyyy-mm-dd>)", each a list of "- " items whose further
# lines are indented. Each section becomes one entry
#   <package> (<version>) unstable; urgency=medium
#     * <item> ...
#    -- <maintainer>  <day>, <dd> <Mon> <yyyy> 00:00:00 +0000
# Ends configuring with an error when the file has no such section.
function(elkard_debian_changelog changes output package maintainer)
  file(STRINGS "${changes}" lines ENCODING UTF-8)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)  # for the day of the week
  set(text "")
  set(entry_end "")
  set(versions "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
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
      string(APPEND text "${entry_end}${package} (${version}) unstable; urgency=medium\n\n")
      set(entry_end
        "\n -- ${maintainer}  ${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000\n\n")
      list(APPEND versions "${version}")
    elseif(entry_end STREQUAL "")
      # Text before the first release.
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

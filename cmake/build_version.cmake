# The version a build names in what it delivers: the packages' versions and
# file names, the ZIP's name, README.txt, the installed manual page and the
# packages' changelog. A tree whose CHANGELOG.md lists changes under
# "## Unreleased" is not the release project() names, and says so:
#   <version>+git<yyyymmdd>.<commit>   a git checkout of this project: the
#                                      date (UTC) of its commit and the
#                                      commit's first seven hex digits
#   <version>+unreleased<yyyymmdd>     any other tree: the date of
#                                      SOURCE_DATE_EPOCH if set, else of
#                                      CHANGELOG.md's last modification
# Debian orders such a version after the release it follows and before the
# next one. Nothing in it comes from the moment of the build, so a build
# stays reproducible. The banner names the major and minor version only
# (app/version.hpp.in), the same for every build of a release series.
#
# Sets, after include():
#   ELKARD_BUILD_VERSION     the version (also in the cache, for scripts that
#                            read a build's CMakeCache.txt)
#   ELKARD_BUILD_UNRELEASED  TRUE for a tree with unreleased changes
#   ELKARD_BUILD_EPOCH       the seconds since 1970 of its date
#   ELKARD_BUILD_COMMIT      the commit's seven hex digits, or empty
# and the functions
#   elkard_format_epoch(<seconds> <format> <variable>)  string(TIMESTAMP)'s
#                            format of a given moment, in UTC
#   elkard_build_man_page(<source> <output>)  the manual page with the
#                            build's version and date in its title line

# A moment formatted as string(TIMESTAMP) formats the present: it takes the
# moment from SOURCE_DATE_EPOCH, which is therefore set for the call.
function(elkard_format_epoch seconds format out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${seconds}")
  string(TIMESTAMP text "${format}" UTC)
  if(DEFINED saved)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(elkard_changes "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${elkard_changes}")
file(STRINGS "${elkard_changes}" elkard_changes_lines ENCODING UTF-8)
set(ELKARD_BUILD_UNRELEASED FALSE)
set(elkard_in_unreleased FALSE)
foreach(line IN LISTS elkard_changes_lines)
  if(line STREQUAL "## Unreleased")
    set(elkard_in_unreleased TRUE)
  elseif(line MATCHES "^## ")
    set(elkard_in_unreleased FALSE)
  elseif(elkard_in_unreleased AND line MATCHES "^- ")
    set(ELKARD_BUILD_UNRELEASED TRUE)
  endif()
endforeach()

set(ELKARD_BUILD_VERSION "${PROJECT_VERSION}")
set(ELKARD_BUILD_COMMIT "")
set(ELKARD_BUILD_EPOCH "")
if(ELKARD_BUILD_UNRELEASED)
  # A git checkout of this very tree (not of a project that holds a copy of
  # it): its commit. The build is configured again when the commit changes.
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" -c log.showSignature=false show -s --format=%H%n%ct HEAD
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      RESULT_VARIABLE status OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(
      COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel --git-path HEAD --git-path logs/HEAD
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      RESULT_VARIABLE paths_status OUTPUT_VARIABLE paths ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(status EQUAL 0 AND paths_status EQUAL 0 AND commit MATCHES "^([0-9a-f]+)\n([0-9]+)$")
      set(hash "${CMAKE_MATCH_1}")
      set(seconds "${CMAKE_MATCH_2}")
      string(REPLACE "\n" ";" paths "${paths}")
      list(POP_FRONT paths top_level)
      file(REAL_PATH "${top_level}" top_level)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
      if(top_level STREQUAL source_dir)
        string(SUBSTRING "${hash}" 0 7 ELKARD_BUILD_COMMIT)
        set(ELKARD_BUILD_EPOCH "${seconds}")
        foreach(path IN LISTS paths)
          file(REAL_PATH "${path}" path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}")
          if(EXISTS "${path}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
          endif()
        endforeach()
      endif()
    endif()
  endif()
  if(ELKARD_BUILD_COMMIT STREQUAL "")
    if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      set(ELKARD_BUILD_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
    else()
      file(TIMESTAMP "${elkard_changes}" ELKARD_BUILD_EPOCH "%s" UTC)
    endif()
  endif()
  elkard_format_epoch("${ELKARD_BUILD_EPOCH}" "%Y%m%d" date)
  if(ELKARD_BUILD_COMMIT STREQUAL "")
    string(APPEND ELKARD_BUILD_VERSION "+unreleased${date}")
  else()
    string(APPEND ELKARD_BUILD_VERSION "+git${date}.${ELKARD_BUILD_COMMIT}")
  endif()
  message(STATUS "Version ${ELKARD_BUILD_VERSION}: CHANGELOG.md lists changes not yet released")
endif()
set(ELKARD_BUILD_VERSION "${ELKARD_BUILD_VERSION}" CACHE INTERNAL
  "The version the packages, the ZIP and the installed manual page name")

# The manual page as installed: the source's title line names the release
# series ("elkard 1.4") and the date of its last change; a build of
# unreleased changes names its own version and date there instead.
function(elkard_build_man_page source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  file(READ "${source}" page)
  if(ELKARD_BUILD_UNRELEASED)
    elkard_format_epoch("${ELKARD_BUILD_EPOCH}" "%Y-%m-%d" date)
    string(REGEX REPLACE "(^|\n)\\.TH ([^ ]+) ([^ ]+) \"[^\"]*\" \"[^\"]*\""
      "\\1.TH \\2 \\3 \"${date}\" \"elkard ${ELKARD_BUILD_VERSION}\"" page "${page}")
  endif()
  # Written only when it changes, so that a configure does not make the
  # build compress it again.
  if(EXISTS "${output}")
    file(READ "${output}" old)
    if(old STREQUAL page)
      return()
    endif()
  endif()
  file(WRITE "${output}" "${page}")
endfunction()

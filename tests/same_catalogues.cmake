# Runs two commands that are each a build of the tool (under an emulator, or
# with an environment setting) on the same database with the same options,
# and fails unless both write the same catalogue byte for byte and print the
# same messages.
#   cmake "-DFIRST=<command>" -DFIRST_NAME=<label> "-DSECOND=<command>"
#         -DSECOND_NAME=<label> -DDATABASE=<elkard.dat> -DWORK_DIR=<dir>
#         [-DSKIP_UNLESS=<file> [-DSKIP_HINT=<text>]] -P same_catalogues.cmake
# A command is a CMake list: the program and what comes before its options.
# With SKIP_UNLESS, a missing file, or none named, makes the script say so,
# with SKIP_HINT (how to have it), and end; the test registers that line as
# its skip message (SKIP_REGULAR_EXPRESSION "Skipped: ").
if(DEFINED SKIP_UNLESS AND SKIP_UNLESS STREQUAL "")
  message("Skipped: no file named to compare with; ${SKIP_HINT}")
  return()
elseif(DEFINED SKIP_UNLESS AND NOT EXISTS "${SKIP_UNLESS}")
  message("Skipped: there is no ${SKIP_UNLESS}; ${SKIP_HINT}")
  return()
endif()

# The options of each run, "|" between the words.
set(runs "none" "-e|0" "-e|10" "-e|30" "-e|45" "-e|60" "-e|90" "-e|120" "-e|150" "-e|170"
         "-e|180" "-n|100" "-n|100|-e|30")
foreach(run IN LISTS runs)
  string(REPLACE "|" " " name "${run}")
  if(run STREQUAL "none")
    set(args "")
  else()
    string(REPLACE "|" ";" args "${run}")
  endif()
  foreach(side FIRST SECOND)
    set(dir "${WORK_DIR}/${${side}_NAME}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${DATABASE}" "${dir}/elkard.dat")
    execute_process(COMMAND ${${side}} ${args}
      WORKING_DIRECTORY "${dir}"
      OUTPUT_VARIABLE output_${side}
      RESULT_VARIABLE status_${side})
    # A Windows text stream ends its lines in CR LF.
    string(REPLACE "\r\n" "\n" output_${side} "${output_${side}}")
    if(NOT status_${side} EQUAL 0)
      message(FATAL_ERROR "${name}: exit status ${status_${side}} (${${side}_NAME})\n"
        "${output_${side}}")
    endif()
    file(SHA256 "${dir}/asteroid.cat" catalogue_${side})
  endforeach()
  if(NOT output_FIRST STREQUAL output_SECOND)
    message(FATAL_ERROR "${name}: the messages differ\n--- ${FIRST_NAME}\n${output_FIRST}\n"
      "--- ${SECOND_NAME}\n${output_SECOND}")
  endif()
  if(NOT catalogue_FIRST STREQUAL catalogue_SECOND)
    message(FATAL_ERROR "${name}: the catalogues differ (kept in ${WORK_DIR})")
  endif()
  string(REGEX MATCH "written to file: [0-9]+" written "${output_SECOND}")
  message(STATUS "${name}: same catalogue, ${written}")
endforeach()

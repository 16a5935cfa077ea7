# Runs the tool on one database at a range of minimum elongations, each time
# as it stands and with an environment setting, and fails unless both runs
# write the same catalogue byte for byte and print the same messages.
#   cmake -DTOOL=<elkard> -DDATABASE=<elkard.dat> -DWORK_DIR=<dir>
#         -DENVIRONMENT=<NAME=value> -P same_catalogues_with_environment.cmake
set(runs "none" "-e|0" "-e|10" "-e|30" "-e|45" "-e|60" "-e|90" "-e|120" "-e|150" "-e|170"
         "-e|180")
foreach(run IN LISTS runs)
  string(REPLACE "|" " " name "${run}")
  if(run STREQUAL "none")
    set(args "")
  else()
    string(REPLACE "|" ";" args "${run}")
  endif()
  foreach(side plain set)
    set(dir "${WORK_DIR}/${side}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${DATABASE}" "${dir}/elkard.dat")
    if(side STREQUAL "set")
      set(command "${CMAKE_COMMAND}" -E env "${ENVIRONMENT}" "${TOOL}")
    else()
      set(command "${TOOL}")
    endif()
    execute_process(COMMAND ${command} ${args}
      WORKING_DIRECTORY "${dir}"
      OUTPUT_VARIABLE output_${side}
      RESULT_VARIABLE status_${side})
    if(NOT status_${side} EQUAL 0)
      message(FATAL_ERROR "${name}: exit status ${status_${side}} (${side})\n${output_${side}}")
    endif()
    file(SHA256 "${dir}/asteroid.cat" catalogue_${side})
  endforeach()
  if(NOT output_plain STREQUAL output_set)
    message(FATAL_ERROR "${name}: the messages differ with ${ENVIRONMENT}\n"
      "--- as it stands\n${output_plain}\n--- with ${ENVIRONMENT}\n${output_set}")
  endif()
  if(NOT catalogue_plain STREQUAL catalogue_set)
    message(FATAL_ERROR "${name}: the catalogues differ with ${ENVIRONMENT} (kept in ${WORK_DIR})")
  endif()
  string(REGEX MATCH "written to file: [0-9]+" written "${output_plain}")
  message(STATUS "${name}: same catalogue with ${ENVIRONMENT}, ${written}")
endforeach()

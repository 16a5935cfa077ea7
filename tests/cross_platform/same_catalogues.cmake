# Runs the Windows tool (under its emulator) and a native build of the tool on
# the same database with the same options, and fails unless both write the
# same catalogue byte for byte and print the same messages.
#   cmake -DWINDOWS_TOOL=<elkard.exe> -DEMULATOR=<its emulator> -DNATIVE_TOOL=<elkard>
#         -DDATABASE=<elkard.dat> -DWORK_DIR=<dir> -P same_catalogues.cmake
# Without a native tool the script says so and ends; the test registers that
# line as its skip message (SKIP_REGULAR_EXPRESSION).
if(NOT EXISTS "${NATIVE_TOOL}")
  message("Skipped: no native tool at ${NATIVE_TOOL}; build one first (cmake --workflow --preset test)")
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
  foreach(side windows native)
    set(dir "${WORK_DIR}/${side}")
    file(REMOVE_RECURSE "${dir}")
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${DATABASE}" "${dir}/elkard.dat")
    if(side STREQUAL "windows")
      set(command ${EMULATOR} "${WINDOWS_TOOL}")
    else()
      set(command "${NATIVE_TOOL}")
    endif()
    execute_process(COMMAND ${command} ${args}
      WORKING_DIRECTORY "${dir}"
      OUTPUT_VARIABLE output_${side}
      RESULT_VARIABLE status_${side})
    # A Windows text stream ends its lines in CR LF.
    string(REPLACE "\r\n" "\n" output_${side} "${output_${side}}")
    if(NOT status_${side} EQUAL 0)
      message(FATAL_ERROR "${name}: exit status ${status_${side}} (${side})\n${output_${side}}")
    endif()
    file(SHA256 "${dir}/asteroid.cat" catalogue_${side})
  endforeach()
  if(NOT output_windows STREQUAL output_native)
    message(FATAL_ERROR "${name}: the messages differ\n--- Windows\n${output_windows}\n--- native\n${output_native}")
  endif()
  if(NOT catalogue_windows STREQUAL catalogue_native)
    message(FATAL_ERROR "${name}: the catalogues differ (kept in ${WORK_DIR})")
  endif()
  string(REGEX MATCH "written to file: [0-9]+" written "${output_native}")
  message(STATUS "${name}: same catalogue, ${written}")
endforeach()

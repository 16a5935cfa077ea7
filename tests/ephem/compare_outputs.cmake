# Runs two programs and fails unless they print the same, non-empty output.
#   cmake -DFIRST=<program> -DSECOND=<program> -DWORK_DIR=<dir>
#         [-DEMULATOR=<program to run them under>]
#         [-DCPU_FLAGS=<flag>;...] [-DENVIRONMENT=<NAME=value>]
#         -P compare_outputs.cmake
# On a difference both outputs are kept in WORK_DIR and the start of a diff is shown.
# With ENVIRONMENT both programs run with that setting.
# With CPU_FLAGS nothing is run unless /proc/cpuinfo names every one of them
# (the second program needs that processor): the script says so, and the
# test's SKIP_REGULAR_EXPRESSION counts it as skipped.
if(CPU_FLAGS)
  set(cpuinfo "")
  if(EXISTS /proc/cpuinfo)
    file(STRINGS /proc/cpuinfo cpuinfo REGEX "^flags" LIMIT_COUNT 1)
  endif()
  foreach(flag IN LISTS CPU_FLAGS)
    if(NOT cpuinfo MATCHES " ${flag}( |$)")
      message("skipped: this processor lacks ${flag}, which ${SECOND} needs")
      return()
    endif()
  endforeach()
endif()

set(environment "")
if(ENVIRONMENT)
  set(environment "${CMAKE_COMMAND}" -E env "${ENVIRONMENT}")
endif()
foreach(which FIRST SECOND)
  execute_process(COMMAND ${environment} ${EMULATOR} "${${which}}"
    OUTPUT_VARIABLE output_${which}
    RESULT_VARIABLE status_${which})
  if(NOT status_${which} EQUAL 0)
    message(FATAL_ERROR "${${which}} failed: ${status_${which}}")
  endif()
endforeach()

if(output_FIRST STREQUAL "")
  message(FATAL_ERROR "${FIRST} printed nothing")
endif()

if(NOT output_FIRST STREQUAL output_SECOND)
  get_filename_component(name_first "${FIRST}" NAME)
  get_filename_component(name_second "${SECOND}" NAME)
  set(file_first "${WORK_DIR}/${name_first}.out")
  set(file_second "${WORK_DIR}/${name_second}.out")
  file(WRITE "${file_first}" "${output_FIRST}")
  file(WRITE "${file_second}" "${output_SECOND}")
  find_program(DIFF_PROGRAM diff)
  if(DIFF_PROGRAM)
    execute_process(COMMAND "${DIFF_PROGRAM}" "${file_first}" "${file_second}" OUTPUT_VARIABLE differences)
    string(SUBSTRING "${differences}" 0 3000 differences)
    message("${differences}")
  endif()
  message(FATAL_ERROR "the outputs differ: ${file_first} ${file_second}")
endif()

string(LENGTH "${output_FIRST}" size)
message(STATUS "identical output, ${size} bytes")

# Builds one target and passes only if the build fails, for the reason given.
#   cmake -DBUILD_DIR=<build tree> -DTARGET=<target> [-DCONFIG=<configuration>]
#         (-DHEADER=<the include> | -DMESSAGE=<the #error's text>)
#         -P expect_build_failure.cmake
# HEADER: the build must fail on a missing header; MESSAGE: on the source's
# own #error. A build that fails for any other reason (a mistyped target,
# say) fails the test too: the compiler's message must name the header, or
# be the #error's.
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}" ${config_args}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(MESSAGE)
  if(status EQUAL 0)
    message(FATAL_ERROR "${TARGET} builds, but it should stop with \"${MESSAGE}\"")
  endif()
  string(FIND "${output}" "${MESSAGE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed to build, but not with \"${MESSAGE}\":\n${output}")
  endif()
  message(STATUS "${TARGET} stops with \"${MESSAGE}\", as it should")
  return()
endif()
if(status EQUAL 0)
  message(FATAL_ERROR "${TARGET} builds, but it includes \"${HEADER}\", which it must not see")
endif()
# g++: "fatal error: <header>: No such file or directory";
# clang++: "fatal error: '<header>' file not found".
string(FIND "${output}" "${HEADER}" at)
if(at EQUAL -1 OR NOT output MATCHES "(No such file or directory|file not found)")
  message(FATAL_ERROR "${TARGET} failed to build, but not for want of \"${HEADER}\":\n${output}")
endif()
message(STATUS "${TARGET} cannot include \"${HEADER}\", as it should")

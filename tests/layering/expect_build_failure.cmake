# Builds one target and passes only if the build fails on a missing header.
#   cmake -DBUILD_DIR=<build tree> -DTARGET=<target> -DHEADER=<the include>
#         [-DCONFIG=<configuration>] -P expect_build_failure.cmake
# A build that fails for any other reason (a mistyped target, say) fails the
# test too: the compiler's message must name the header.
set(config_args "")
if(CONFIG)
  set(config_args --config "${CONFIG}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}" ${config_args}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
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

# The test framework and the way tests are registered with CTest.
#
# A native build uses the installed GoogleTest. A cross build (Windows, from
# Linux) compiles GoogleTest for the target from its sources, as Debian's
# libgtest-dev ships them, and runs every test program through
# CMAKE_CROSSCOMPILING_EMULATOR (Wine: see cmake/wine.cmake).

# Without GoogleTest the tests are left out with a note (ELKARD_TEST_FRAMEWORK_FOUND
# stays false): the tool itself needs only a compiler and CMake.
set(ELKARD_TEST_FRAMEWORK_FOUND FALSE)
if(CMAKE_CROSSCOMPILING)
  set(ELKARD_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, compiled for the target of a cross build")
  if(EXISTS "${ELKARD_GTEST_SOURCE_DIR}/CMakeLists.txt")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${ELKARD_GTEST_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/googletest"
      EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest_main)  # older GoogleTest sources do not define it
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    set(ELKARD_TEST_FRAMEWORK_FOUND TRUE)
  else()
    message(NOTICE "No GoogleTest sources in ${ELKARD_GTEST_SOURCE_DIR}: the tests are not "
      "built (Debian: libgtest-dev; or set ELKARD_GTEST_SOURCE_DIR; "
      "-DELKARD_BUILD_TESTS=OFF silences this note)")
  endif()
else()
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(ELKARD_TEST_FRAMEWORK_FOUND TRUE)
  else()
    message(NOTICE "GoogleTest not found: the tests are not built "
      "(Debian: libgtest-dev; -DELKARD_BUILD_TESTS=OFF silences this note)")
  endif()
endif()
if(NOT ELKARD_TEST_FRAMEWORK_FOUND)
  return()
endif()
include(GoogleTest)

# Registers the tests of a GoogleTest program, one CTest test per test case.
#   elkard_add_gtests(<target> [PREFIX <prefix>])
# Natively the program is asked for its tests after it is built. A cross
# build cannot run it then, so the test cases are read from its sources.
function(elkard_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PREFIX" "")
  if(CMAKE_CROSSCOMPILING)
    gtest_add_tests(TARGET ${target} TEST_PREFIX "${arg_PREFIX}" TEST_LIST added)
    elkard_cross_test_properties(${added})
  else()
    gtest_discover_tests(${target} TEST_PREFIX "${arg_PREFIX}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# Properties every test of a cross build needs (the emulator's set-up).
function(elkard_cross_test_properties)
  if(CMAKE_CROSSCOMPILING AND ARGN AND ELKARD_EMULATOR_FIXTURE)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED ${ELKARD_EMULATOR_FIXTURE})
  endif()
endfunction()

# A test that runs a program's build for x86-64-v3 beside another build of
# it and requires the same output (tests/ephem/compare_outputs.cmake);
# skipped on a processor that cannot run the x86-64-v3 build.
#   elkard_x86_64_v3_agrees(<test> <first target> <x86-64-v3 target>)
function(elkard_x86_64_v3_agrees test first second)
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND}
      -DFIRST=$<TARGET_FILE:${first}>
      -DSECOND=$<TARGET_FILE:${second}>
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}
      "-DCPU_FLAGS=avx;avx2;bmi1;bmi2;f16c;fma;abm;movbe;xsave"
      -P ${PROJECT_SOURCE_DIR}/tests/ephem/compare_outputs.cmake)
  set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: this processor lacks")
  elkard_cross_test_properties(${test})
endfunction()

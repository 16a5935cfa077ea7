# Running the programs of a Windows cross build under Wine, for the tests.
#
# Every test program starts through cmake/wine-run.sh in a Wine prefix of
# its own under the build tree. The fixture "wine" starts a persistent Wine
# server and initialises the prefix before the first test, and stops the
# server after the last: without it each test program would wait seconds
# for Wine's background processes.

if(NOT (CMAKE_CROSSCOMPILING AND WIN32) OR DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

set(ELKARD_WINE_PREFIX "${PROJECT_BINARY_DIR}/wine" CACHE PATH
  "Wine prefix in which the tests of the Windows build run")
set(elkard_wine_run "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh")
set(CMAKE_CROSSCOMPILING_EMULATOR "${elkard_wine_run};${ELKARD_WINE_PREFIX}")
set(ELKARD_EMULATOR_FIXTURE wine)

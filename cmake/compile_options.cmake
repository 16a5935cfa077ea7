# Flags shared by every target of the project, and the rounding model of the
# ephemeris library.

# The library's proofs rely on every operation rounding once, in the order
# the source gives (ephem/internal/rounding_model.hpp checks what the
# compiler can tell): no fused multiply-add contraction, no fast-math, no
# tuning for the build machine's processor. Its results then come out bit
# for bit the same at every optimisation level and whichever x86-64
# instruction set the compiler targets (tests/ephem compares builds at -O0,
# at -O2 and for x86-64-v3, whose fused multiply-add instructions the
# compiler would otherwise use for a * b + c). PRIVATE to the library's
# target, and given to the project's own targets that compile its sources
# or its internal headers, and to the tool: the installed headers do no
# arithmetic inline, so a program that uses the library keeps its own flags
# (examples/consumer/decisions.cpp is built with contraction, and its
# answers must be the exact ones).
#
# What these flags cannot fix are the elementary functions (sin, cos, atan2,
# asin, ...), which come from the C library. glibc chooses between its FMA and
# non-FMA versions of several of them by processor at run time, and the two
# may differ in the last bit: with the FMA versions turned off
# (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX) one of the 5 681
# values tests/ephem/ephem_dump prints changes in its last bit. So results are
# bit for bit reproducible for one C library on one kind of processor; across
# processors and systems they may differ in the last bit of a function's
# result, which can change a decision only for an elongation within about
# 1e-12 degree of the minimum. The tests write the example's catalogues with
# and without the FMA versions and on Windows and require the same bytes, and
# compare the optimisation levels with the FMA versions off as well.
#   elkard_rounding_model(<target> <PUBLIC|PRIVATE>)
function(elkard_rounding_model target scope)
  target_compile_options(${target} ${scope} -ffp-contract=off)
endfunction()

# Hardening, as Linux distributions build their packages: checked string and
# memory functions, stack protection, a position-independent executable and a
# read-only relocation table bound at start. On by default for an optimised
# build (fortification needs optimisation) on Linux, where the compilers and
# linkers take these flags.
# None of it touches a floating-point operation: results are bit for bit those
# of a build without it.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_BUILD_TYPE STREQUAL "Release")
  set(elkard_hardening_default ON)
else()
  set(elkard_hardening_default OFF)
endif()
option(ELKARD_HARDENING "Build with the distributions' hardening flags" ${elkard_hardening_default})
if(ELKARD_HARDENING)
  # Level 2 of the checked functions, unless the toolchain or the caller's
  # flags already set a level (a compiler that defines level 3 by default, a
  # distribution's CPPFLAGS): that one stays.
  # The check runs quietly: CMake would report a compiler that sets no level,
  # the usual case, as a failed test. The line below says what was found.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-O2")
  set(CMAKE_REQUIRED_QUIET TRUE)
  check_cxx_source_compiles([[
    #ifndef _FORTIFY_SOURCE
    #error no level set
    #endif
    int main() { return 0; }
  ]] ELKARD_FORTIFY_SOURCE_PRESET)
  unset(CMAKE_REQUIRED_QUIET)
  unset(CMAKE_REQUIRED_FLAGS)
  if(ELKARD_FORTIFY_SOURCE_PRESET)
    message(STATUS "Hardening: the level of _FORTIFY_SOURCE that the compiler or the flags "
      "set is kept")
  else()
    message(STATUS "Hardening: _FORTIFY_SOURCE=2 (the compiler and the flags set no level)")
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Warnings for the project's own targets (not for consumers of the library).
# -Werror only on request (.ci/run asks for it): a newer compiler with a new
# warning must not break somebody else's build of a release.
function(elkard_enable_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ELKARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# For a target whose sources include <windows.h>: the headers without their
# rarely used parts and without the min and max macros that would break
# std::min and std::max.
function(elkard_use_windows_headers target)
  target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX)
endfunction()

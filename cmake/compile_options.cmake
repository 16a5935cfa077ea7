# Flags shared by every target of the project.
#
# Results of the ephemeris must be identical on every x86-64 machine and at
# every optimisation level: no fused multiply-add contraction, no fast-math,
# no tuning for the build machine's processor.
add_compile_options(-ffp-contract=off)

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
  # -U first: some compilers define their own level already.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2
    -fstack-protector-strong -fstack-clash-protection)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Warnings for the project's own targets (not for consumers of the library).
function(elkard_enable_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(ELKARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Windows headers without their rarely used parts and without the min and max
# macros that would break std::min and std::max.
if(WIN32)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

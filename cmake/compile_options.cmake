# Flags shared by every target of the project.
#
# Results of the ephemeris must be identical on every x86-64 machine and at
# every optimisation level: no fused multiply-add contraction, no fast-math,
# no tuning for the build machine's processor.
add_compile_options(-ffp-contract=off)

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

// The rounding model the library's proofs rest on, checked where the code
// is compiled (not part of the installed library). Every source whose bits
// a proof relies on includes this header.
#pragma once

#include <cfloat>
#include <limits>

namespace ephem {

// IEEE 754 binary64 doubles: a significand of 53 bits, so that u = 2^-53
// bounds the relative rounding error of every operation.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "the library needs IEEE 754 double precision");

// Every operation rounds once, to double: no wider intermediate results (an
// x87 build evaluates in 80 bits and rounds twice). Fused multiply-adds,
// which round a * b + c once, are turned off on the library's target
// (-ffp-contract=off, cmake/compile_options.cmake). Fast-math is refused,
// and so are those of its parts that the compiler announces:
// -ffinite-math-only (the domain checks and the clamps rely on
// not-a-number comparing false, which the compiler would then assume never
// happens), and g++'s -fassociative-math, -freciprocal-math and
// -fno-signed-zeros, which reorder or change operations. The rounding
// direction and the handling of results below 2^-1022 are a state of the
// running program: elongations_at_least checks them on every call
// (floating_environment.hpp).
static_assert(FLT_EVAL_METHOD == 0, "the library needs every operation rounded once to double");
#ifdef __FAST_MATH__
#error "the library must not be built with -ffast-math"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the library must not be built with -ffinite-math-only"
#endif
#if defined(__ASSOCIATIVE_MATH__) || defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__)
#error "the library must not be built with -fassociative-math, -freciprocal-math or -fno-signed-zeros"
#endif

/// The unit of rounding, 2^-53: |fl(x) - x| <= u |x| for every operation.
inline constexpr double U = 0x1p-53;

}  // namespace ephem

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
// (-ffp-contract=off, cmake/compile_options.cmake), and fast-math, which
// would define __FAST_MATH__, is refused. The rounding direction is a state
// of the running program: elongations_at_least checks it on every call.
static_assert(FLT_EVAL_METHOD == 0, "the library needs every operation rounded once to double");
#ifdef __FAST_MATH__
#error "the library must not be built with -ffast-math"
#endif

/// The unit of rounding, 2^-53: |fl(x) - x| <= u |x| for every operation.
inline constexpr double U = 0x1p-53;

}  // namespace ephem

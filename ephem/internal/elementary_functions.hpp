// The elementary functions the exact path takes from a runtime library
// rather than from the C library of every system alike (not part of the
// installed library). One source for each system:
//   elementary_functions_posix.cpp    the C library's own
//   elementary_functions_windows.cpp  MinGW-w64's runtime, built into the
//                                     program, instead of the system DLL's:
//                                     what the tests run under Wine is what
//                                     users run on Windows
// sin, cos, atan2 and sqrt need no such care: on Windows the compiler's
// runtime already builds them into the program.
#pragma once

namespace ephem::elementary {

/// The tangent, arc tangent, arc cosine and arc sine of x (radians), as the
/// C library's tan, atan, acos and asin, each within one ulp (see
/// elongation_bound.hpp for what the proofs need of them).
double tan(double x) noexcept;
double atan(double x) noexcept;
double acos(double x) noexcept;
double asin(double x) noexcept;

}  // namespace ephem::elementary

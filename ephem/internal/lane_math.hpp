// The sine and cosine of every lane by polynomials, for the elongation
// estimate (not part of the installed library). The error bound stated here
// is the one the estimate's proof (elongation_bound.hpp) builds on;
// tests/ephem/lane_math_test.cpp checks it against long double.
#pragma once

#include <array>
#include <cstddef>

#include "ephem/internal/lanes.hpp"

namespace ephem {

// --- Sine and cosine ----------------------------------------------------------
//
// For |x| <= 64 (every angle the estimate takes: |i|, |omega|, |Omega| <=
// 3600 degrees = 62.9 rad, anomalies in [0, pi]), with sine and cosine
// within SIN_COS_ERROR = 3u of the true ones. Rounding rule: a result below
// 1 in magnitude rounds by at most u/2, any result x by at most u |x|.
//   Reduction. k = x 2/pi rounded to an integer (|k| <= 41; not always the
//   nearest, so |y| <= Y = pi/4 + 2^-40), y = (x - k PIO2_HIGH) - k PIO2_LOW.
//   PIO2_HIGH has 33 bits: k PIO2_HIGH is exact, and so is the difference
//   (its operands lie within a factor 2); k PIO2_LOW and the part of pi/2
//   the two constants miss are below 2^-80; the last difference rounds by
//   u/2. So y is within u/2 + 2^-80 of x - k pi/2.
//   Sine y (1 + c1 z + ... + c7 z^7), z = fl(y y), Horner's scheme in z: the
//   series' tail Y^17/17! = 0.42u; the coefficients (each from the one
//   before) 0.04u; the last addition u/2 (its sum lies in [0.89, 1]) times
//   |y| <= 0.79, 0.40u; the product before it 0.08u; the earlier steps
//   0.09u; z's rounding 0.09u; the product by y u/2; y's error u/2 (times
//   |cos y| <= 1). Sum 2.12u.
//   Cosine 1 + d1 z + ... + d8 z^8: tail 0.02u, coefficients 0.01u, the last
//   addition u/2, the product before it 0.32u, the earlier steps 0.36u, z's
//   rounding 0.34u, y's error u/2 times |sin y| <= 0.71, 0.36u. Sum 1.91u.
//   (tests/ephem/lane_math_test.cpp forms these figures from the
//   coefficients.) The quadrant then swaps and negates, exactly.
inline constexpr double SIN_COS_ERROR = 3 * U;

inline constexpr double TWO_OVER_PI = 0.63661977236758134308;
inline constexpr double PIO2_HIGH = 1.57079632673412561417e+00;  // 0x3FF921FB54400000
inline constexpr double PIO2_LOW = 6.07710050650619224932e-11;   // pi/2 - PIO2_HIGH
// 1.5 * 2^52: x * 2/pi + ROUNDING_SHIFT is x * 2/pi rounded to an integer k,
// held in the low bits of the significand as 2^51 + k.
inline constexpr double ROUNDING_SHIFT = 6755399441055744.0;

inline constexpr int SIN_TERMS = 8;  // y .. y^15
inline constexpr int COS_TERMS = 9;  // 1 .. y^16
template <int TERMS>
constexpr std::array<double, TERMS> taylor_terms(bool sine) {
    std::array<double, TERMS> c{};
    c[0] = 1.0;
    for (std::size_t k = 1; k < c.size(); ++k) {
        const double n = 2.0 * static_cast<double>(k) + (sine ? 1.0 : 0.0);
        c[k] = -c[k - 1] / (n * (n - 1.0));
    }
    return c;
}
inline constexpr std::array<double, SIN_TERMS> SINE_TERMS = taylor_terms<SIN_TERMS>(true);
inline constexpr std::array<double, COS_TERMS> COSINE_TERMS = taylor_terms<COS_TERMS>(false);

/// The sine and cosine of every lane of x, within SIN_COS_ERROR for
/// |x| <= 64 (above). Out of line (lane_math.cpp): the estimate's frame, its
/// start and the Halley step of its one pass function share one copy.
void sin_cos(const Vec& x, Vec& sin, Vec& cos) noexcept;

}  // namespace ephem

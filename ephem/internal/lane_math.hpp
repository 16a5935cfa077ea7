// Lane mathematics for the elongation estimate: sine and cosine by
// polynomials, the exact path's reduction of the mean anomaly, and Kepler's
// equation by Halley's method (not part of the installed library). The
// error bounds stated here are the ones the estimate's proof
// (elongation_bound.hpp) builds on; tests/ephem/lane_math_test.cpp checks
// each against long double.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "ephem/angles.hpp"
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

[[gnu::always_inline]] inline void sin_cos(const Vec& x, Vec& sin, Vec& cos) noexcept {
    const Vec shifted = x * TWO_OVER_PI + ROUNDING_SHIFT;
    const Vec k = shifted - ROUNDING_SHIFT;
    const Vec y = (x - k * PIO2_HIGH) - k * PIO2_LOW;
    const Vec z = y * y;
    Vec s = splat(SINE_TERMS[SIN_TERMS - 1]);
    for (std::size_t t = SIN_TERMS - 1; t-- > 0;) s = s * z + SINE_TERMS[t];
    s = s * y;
    Vec c = splat(COSINE_TERMS[COS_TERMS - 1]);
    for (std::size_t t = COS_TERMS - 1; t-- > 0;) c = c * z + COSINE_TERMS[t];
    // x = k pi/2 + y: the quadrant k mod 4 swaps and negates. Integer
    // operations only, all of them in SSE2 (which has no 64-bit comparison).
    for (std::size_t p = 0; p < PAIRS; ++p) {
        const PairBits quadrant = std::bit_cast<PairBits>(shifted.p[p]);  // low bits: k mod 4
        const PairBits odd = PairBits{} - (quadrant & 1);
        const PairBits sin_sign = ((quadrant >> 1) & 1) << 63;
        const PairBits cos_sign = (((quadrant + 1) >> 1) & 1) << 63;
        const PairBits s_bits = std::bit_cast<PairBits>(s.p[p]);
        const PairBits c_bits = std::bit_cast<PairBits>(c.p[p]);
        sin.p[p] = std::bit_cast<Pair>(((c_bits & odd) | (s_bits & ~odd)) ^ sin_sign);
        cos.p[p] = std::bit_cast<Pair>(((s_bits & odd) | (c_bits & ~odd)) ^ cos_sign);
    }
}

// --- Kepler's equation by Halley's method -------------------------------------
//
// E - e sin E = m for m in [0, pi], 0 <= e <= 0.995. The result's error is
// not assumed but proved afterwards from its residual (elongation_bound.hpp),
// so the start, the step limit and the convergence test bear only on speed
// and on how many lanes reach a proof. Measured on 1.6e7 random (m, e), e
// up to 1 - 1e-9 and m down to 1e-12 pi: from the start below no lane needs
// more than 9 steps, all but 0.05 % need 5 or fewer; MAX_HALLEY_STEPS
// leaves a margin, and a lane that has not converged by then is simply not
// proved.
inline constexpr int MAX_HALLEY_STEPS = 12;
// A Halley step this small leaves an error of the order of its cube; the
// last step also carries the sine and cosine over (below), which needs it
// below 2^-20.
inline constexpr double HALLEY_CONVERGED = 0x1p-20;
// The sine and cosine at the estimate E_e: the polynomial ones at the last
// iterate (SIN_COS_ERROR), carried over the last step d (exact, or within
// u|d|) by sin(x - d) = sin x cos d - cos x sin d with cos d = 1 - d^2/2
// (rounding u/2, the series' tail below 2^-80) and sin d = d - d^3/6
// (within 2^-20 u): the product s cos d rounds by u/2, c sin d by below
// 2^-20 u, the difference by u/2. Within SIN_COS_ERROR + 1.5u + 2^-18 u.
inline constexpr double CARRIED_SIN_COS_ERROR = SIN_COS_ERROR + 2 * U;

/// Halley's estimate of the eccentric anomaly, lane by lane.
struct KeplerEstimate {
    Vec anomaly;   // E_e, rad, 0 to pi (for the reduced m; E = flip E_e)
    Vec sin_e;     // flip sin E_e, within CARRIED_SIN_COS_ERROR
    Vec cos_e;     // cos E_e, within CARRIED_SIN_COS_ERROR
    Vec residual;  // |q|, q = fl(fl(E_e - fl(e sin E_e)) - m)
    Mask converged;
};

// Into [0, pi]; not-a-number gives 0.
[[gnu::always_inline]] inline Vec clamp_anomaly(const Vec& x) noexcept {
    return select(x > 0.0, select(x < PI, x, splat(PI)), splat(0.0));
}

/// A start for Halley's method: the series of E in e to the third power
/// below e = 0.6, within about e^4 of the root; m + 0.85 e above, where the
/// series is poor (0.85 e is about where the root lies for the m near 0 at
/// which the slope 1 - e cos E is least). sin_m and cos_m are those of m.
/// Chosen by the number of steps they take (see above), not derived.
[[gnu::always_inline]] inline Vec kepler_start(const Vec& m, const Vec& e, const Vec& sin_m,
                                               const Vec& cos_m) noexcept {
    const Vec sin_2m = 2.0 * sin_m * cos_m;
    const Vec sin_3m = sin_m * (3.0 - 4.0 * sin_m * sin_m);
    const Vec series =
        m + e * sin_m + (0.5 * e * e) * sin_2m + (0.125 * e * e * e) * (3.0 * sin_3m - sin_m);
    return select(e < 0.6, series, m + 0.85 * e);
}

/// Halley's method for E - e sin E = m from start (anywhere; clamped into
/// [0, pi]), m in [0, pi], flip the sign E takes.
[[gnu::always_inline]] inline KeplerEstimate solve_kepler(const Vec& m, const Vec& flip,
                                                          const Vec& e, const Vec& start) noexcept {
    Vec anomaly = clamp_anomaly(start);
    Vec s;
    Vec c;
    Vec step;
    for (int i = 0; i < MAX_HALLEY_STEPS; ++i) {
        sin_cos(anomaly, s, c);
        const Vec f = anomaly - e * s - m;
        const Vec f1 = 1.0 - e * c;
        const Vec f2 = e * s;
        const Vec next = clamp_anomaly(anomaly - 2.0 * f * f1 / (2.0 * f1 * f1 - f * f2));
        step = anomaly - next;
        anomaly = next;
        if (all_of(magnitude(step) < HALLEY_CONVERGED)) break;
    }
    const Vec step2 = step * step;
    const Vec cos_step = 1.0 - 0.5 * step2;
    const Vec sin_step = step - step * step2 * (1.0 / 6.0);
    const Vec sin_e = s * cos_step - c * sin_step;
    const Vec cos_e = c * cos_step + s * sin_step;
    return {anomaly, flip * sin_e, cos_e, magnitude((anomaly - e * sin_e) - m),
            magnitude(step) < HALLEY_CONVERGED};
}

}  // namespace ephem

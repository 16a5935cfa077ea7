// Kepler's equation for the elongation estimate, every lane by Halley's
// method (not part of the installed library). The result's error is not
// assumed but proved afterwards from its residual (elongation_bound.hpp);
// tests/ephem/kepler_lanes_test.cpp checks the bounds stated here against
// long double and measures the steps the lanes take.
#pragma once

#include "ephem/angles.hpp"
#include "ephem/internal/lane_math.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/rounding_model.hpp"

namespace ephem {

// E - e sin E = m for m in [0, pi] and 0 <= e < 1. The start, the step
// limit and the convergence test bear only on speed and on how many lanes
// reach a proof: a lane that has not converged within MAX_HALLEY_STEPS is
// not certified, and goes to the exact path. What
// KeplerEstimate.StepsTakenFromTheStart measures from the start below: at
// most 6 steps for e <= 0.995 (1 in 1800 random (m, e) needs more than 5),
// at most 9 for 1 - e >= 1e-4; nearer a parabola the small mean anomalies
// need more, 14 at e = 1 - 1e-8, m = 1e-11, and 20 at 1 - e = 1e-12, m = 0,
// so that those lanes do not converge within the limit.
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
/// [0, pi]), m in [0, pi], flip the sign E takes; at most MAX_STEPS steps
/// (another limit than MAX_HALLEY_STEPS only for the test that measures the
/// steps the lanes take).
template <int MAX_STEPS = MAX_HALLEY_STEPS>
[[gnu::always_inline]] inline KeplerEstimate solve_kepler(const Vec& m, const Vec& flip,
                                                          const Vec& e, const Vec& start) noexcept {
    Vec anomaly = clamp_anomaly(start);
    Vec s;
    Vec c;
    Vec step;
    for (int i = 0; i < MAX_STEPS; ++i) {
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

// Kepler's equation by bisection, after the mean anomaly's reduction to
// one turn.
#include "ephem/kepler.hpp"

#include <climits>
#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/internal/rounding_model.hpp"

namespace ephem {

namespace {

constexpr int BISECTION_STEPS = 53;
constexpr double START = 1.5707963267948966;       // pi / 2
constexpr double START_STEP = 0.7853981633974483;  // pi / 4

// Whole turns in f >= 0 as a 32-bit count. Counts that do not fit, and
// not-a-number, give INT_MIN, as the x86-64 truncating conversion does, but
// without an undefined conversion.
int whole_turns(double f) noexcept { return f < 2147483648.0 ? static_cast<int>(f) : INT_MIN; }

// The mean anomaly of one turn in [0, pi] on which the bisection works.
struct ReducedAnomaly {
    double m;     // rad, 0 to pi for a mean anomaly of fewer than 2^31 turns
    double flip;  // +1 or -1: E = flip * (the root for m)
};

// Whole turns are removed keeping the sign, the rest brought into [0, 2 pi]
// and folded onto [0, pi]: E - e sin E is odd in E. (The elongation
// estimate repeats these operations lane by lane and relies on their bits:
// internal/lane_math.hpp.)
ReducedAnomaly reduce_mean_anomaly(double mean_anomaly_deg) noexcept {
    double m = mean_anomaly_deg * DEG_TO_RAD;

    const double sign = m < 0.0 ? -1.0 : 1.0;
    const double f = std::fabs(m) / TWO_PI;
    m = (f - static_cast<double>(whole_turns(f))) * 2.0 * PI * sign;
    if (m < 0.0) {
        m = m + TWO_PI;
    }

    double flip = 1.0;
    if (m > PI) {
        flip = -1.0;
        m = TWO_PI - m;
    }
    return {m, flip};
}

// One bisection step from the eccentric anomaly `anomaly` (rad): the value of
// E - e sin E there decides the side. The elongation estimate's proof
// (internal/elongation_bound.hpp) bounds the rounding of exactly this step
// and of the 53 in a row.
double bisect(double anomaly, double e, double m, double step) noexcept {
    const double m1 = anomaly - e * std::sin(anomaly);
    return m1 < m ? anomaly + step : anomaly - step;
}

}  // namespace

double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept {
    const ReducedAnomaly reduced = reduce_mean_anomaly(mean_anomaly_deg);
    double anomaly = START;
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        anomaly = bisect(anomaly, e, reduced.m, step);
        step = step * 0.5;
    }
    return anomaly * RAD_TO_DEG * reduced.flip;
}

}  // namespace ephem

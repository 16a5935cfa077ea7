#include "ephem/kepler.hpp"

#include <climits>
#include <cmath>

#include "ephem/calendar.hpp"

namespace ephem {

namespace {

constexpr int BISECTION_STEPS = 53;
constexpr double START = 1.5707963267948966;       // pi / 2
constexpr double START_STEP = 0.7853981633974483;  // pi / 4

// Whole turns in f >= 0 as a 32-bit count. Counts that do not fit, and
// not-a-number, give INT_MIN, as the x86-64 truncating conversion does, but
// without an undefined conversion.
int whole_turns(double f) noexcept { return f < 2147483648.0 ? static_cast<int>(f) : INT_MIN; }

// One bisection step: the value of M at ecc decides the side.
double bisect(double ecc, double e, double m, double step) noexcept {
    const double m1 = ecc - e * std::sin(ecc);
    return m1 < m ? ecc + step : ecc - step;
}

double to_degrees(double ecc, double flip) noexcept { return ecc * RAD_TO_DEG * flip; }

}  // namespace

ReducedAnomaly reduce_mean_anomaly(double mean_anomaly_deg) noexcept {
    double m = mean_anomaly_deg * DEG_TO_RAD;

    // Remove whole turns, keeping the sign, then bring into [0, 2 pi].
    const double sign = m < 0.0 ? -1.0 : 1.0;
    const double f = std::fabs(m) / TWO_PI;
    m = (f - static_cast<double>(whole_turns(f))) * 2.0 * PI * sign;
    if (m < 0.0) {
        m = m + TWO_PI;
    }

    // The equation is odd in M and E: solve in [0, pi] and restore the sign.
    double flip = 1.0;
    if (m > PI) {
        flip = -1.0;
        m = TWO_PI - m;
    }
    return {m, flip};
}

double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept {
    const ReducedAnomaly reduced = reduce_mean_anomaly(mean_anomaly_deg);
    double ecc = START;
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        ecc = bisect(ecc, e, reduced.m, step);
        step = step * 0.5;
    }
    return to_degrees(ecc, reduced.flip);
}

}  // namespace ephem

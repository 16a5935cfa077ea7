#include "ephem/kepler.hpp"

#include <climits>
#include <cmath>

#include "ephem/calendar.hpp"

namespace ephem {

namespace {

// Whole turns in f >= 0 as a 32-bit count. Counts that do not fit, and
// not-a-number, give INT_MIN, as the x86-64 truncating conversion does, but
// without an undefined conversion.
int whole_turns(double f) noexcept { return f < 2147483648.0 ? static_cast<int>(f) : INT_MIN; }

}  // namespace

double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept {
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

    double ecc = 1.5707963267948966;   // pi / 2
    double step = 0.7853981633974483;  // pi / 4
    for (int i = 0; i < 53; ++i) {
        const double m1 = ecc - e * std::sin(ecc);
        if (m1 < m) {
            ecc = ecc + step;
        } else {
            ecc = ecc - step;
        }
        step = step * 0.5;
    }
    return ecc * RAD_TO_DEG * flip;
}

}  // namespace ephem

#include "ephem/kepler.hpp"

#include <bit>
#include <climits>
#include <cstdint>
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

// The mean anomaly brought into [0, pi], with the sign that undoes the fold.
struct ReducedAnomaly {
    double m;     // rad
    double flip;  // +1 or -1
};

ReducedAnomaly reduce(double mean_anomaly_deg) noexcept {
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

// One bisection step: the value of M at ecc decides the side.
double bisect(double ecc, double e, double m, double step) noexcept {
    const double m1 = ecc - e * std::sin(ecc);
    return m1 < m ? ecc + step : ecc - step;
}

// The same step without a branch. The side taken is as good as random, so
// a branch would be mispredicted half the time, and every misprediction
// throws away the sines of the other lanes that the processor has started.
double bisect_branch_free(double ecc, double e, double m, double step) noexcept {
    const double m1 = ecc - e * std::sin(ecc);
    const std::uint64_t up = std::bit_cast<std::uint64_t>(ecc + step);
    const std::uint64_t down = std::bit_cast<std::uint64_t>(ecc - step);
    const std::uint64_t take_up = 0 - static_cast<std::uint64_t>(m1 < m);  // all ones or zero
    return std::bit_cast<double>((up & take_up) | (down & ~take_up));
}

double to_degrees(double ecc, double flip) noexcept { return ecc * RAD_TO_DEG * flip; }

}  // namespace

double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept {
    const ReducedAnomaly reduced = reduce(mean_anomaly_deg);
    double ecc = START;
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        ecc = bisect(ecc, e, reduced.m, step);
        step = step * 0.5;
    }
    return to_degrees(ecc, reduced.flip);
}

KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg,
                                const KeplerLanes& e) noexcept {
    ReducedAnomaly reduced[KEPLER_BATCH];
    KeplerLanes ecc;
    for (std::size_t lane = 0; lane < KEPLER_BATCH; ++lane) {
        reduced[lane] = reduce(mean_anomaly_deg[lane]);
        ecc[lane] = START;
    }
    // The step is the same in every lane: it does not depend on the data.
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        for (std::size_t lane = 0; lane < KEPLER_BATCH; ++lane) {
            ecc[lane] = bisect_branch_free(ecc[lane], e[lane], reduced[lane].m, step);
        }
        step = step * 0.5;
    }
    for (std::size_t lane = 0; lane < KEPLER_BATCH; ++lane) {
        ecc[lane] = to_degrees(ecc[lane], reduced[lane].flip);
    }
    return ecc;
}

}  // namespace ephem

// Kepler's equation by bisection, after the mean anomaly's reduction to
// one turn.
#include "ephem/kepler.hpp"

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/internal/rounding_model.hpp"
#include "ephem/internal/shared_steps.hpp"

namespace ephem {

namespace {

constexpr int BISECTION_STEPS = 53;
constexpr double START = 1.5707963267948966;       // pi / 2
constexpr double START_STEP = 0.7853981633974483;  // pi / 4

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
    // The reduction the elongation estimate shares (internal/shared_steps.hpp).
    const ReducedAnomaly<double> reduced = reduce_mean_anomaly(mean_anomaly_deg);
    double anomaly = START;
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        anomaly = bisect(anomaly, e, reduced.m, step);
        step = step * 0.5;
    }
    return anomaly * RAD_TO_DEG * reduced.flip;
}

}  // namespace ephem

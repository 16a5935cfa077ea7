// The reductions of angles to one turn, of time angles to one day and of
// angles to a latitude.
#include "ephem/angles.hpp"

#include <cmath>

namespace ephem {

namespace {

// fmod keeps the sign of x, so one addition brings a negative remainder into
// range; -0 is not negative and stays as it is.
double normalize_to(double x, double period) noexcept {
    double r = std::fmod(x, period);
    if (r < 0.0) {
        r = r + period;
    }
    return r;
}

}  // namespace

double normalize_degrees(double x) noexcept { return normalize_to(x, 360.0); }

double normalize_hours(double x) noexcept { return normalize_to(x, 24.0); }

double fold_latitude(double x) noexcept {
    const double r = normalize_degrees(x);
    if (r > 270.0) {
        return r - 360.0;
    }
    if (r > 90.0) {
        return 180.0 - r;
    }
    return r;
}

}  // namespace ephem

// The obliquity's sine and cosine, formed one way for the library's exact
// and fast paths (not part of the installed library).
#pragma once

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/frames.hpp"

namespace ephem {

/// Sine and cosine of the mean obliquity at an equinox.
struct Obliquity {
    double sin;
    double cos;
};

/// The obliquity's sine and cosine as compute_ephemeris forms them; the
/// elongation predicate's estimate takes the same bits from here.
///   equinox_jd: Julian Day of the equinox
inline Obliquity obliquity_at(double equinox_jd) noexcept {
    const double obliquity = mean_obliquity(equinox_jd) * DEG_TO_RAD;
    return {std::sin(obliquity), std::cos(obliquity)};
}

}  // namespace ephem

// The heliocentric position of the Earth from a series abridged from the
// VSOP87 theory, version B (mean ecliptic and equinox of J2000.0), and the
// geocentric Sun from it. Its coefficient tables are in
// ephem/internal/earth_series_tables.hpp.
#pragma once

#include "ephem/vector3.hpp"

namespace ephem {

/// Heliocentric ecliptic longitude of the Earth.
///   jd:      Julian Day (TD; used as given)
///   returns: degrees, 0 to 360, mean ecliptic and equinox of J2000.0
double earth_longitude(double jd) noexcept;

/// Heliocentric ecliptic latitude of the Earth.
///   jd:      Julian Day (TD)
///   returns: degrees, -90 to 90, mean ecliptic of J2000.0
/// Notes:
///   1. Below an arcsecond near J2000.0; centuries away the motion of the
///      ecliptic (the series' secular latitude terms) takes it to a few
///      hundredths of a degree.
double earth_latitude(double jd) noexcept;

/// Distance of the Earth from the Sun.
///   jd:      Julian Day (TD)
///   returns: AU
double earth_radius(double jd) noexcept;

/// Geometric geocentric position of the Sun.
///   jd:      Julian Day (TD)
///   returns: AU, rectangular, mean ecliptic and equinox of J2000.0 (the frame
///            of the series)
/// Notes:
///   1. No aberration, nutation, light-time or time-scale correction.
Vector3 sun_ecliptic_rectangular(double jd) noexcept;

}  // namespace ephem

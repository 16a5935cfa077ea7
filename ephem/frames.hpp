#pragma once

#include "ephem/time_arguments.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// Mean obliquity of the ecliptic (Laskar's polynomial, good to 0.01" over
/// a thousand years and a few arcseconds over ten thousand).
///   jd:      Julian Day (TD)
///   returns: degrees
/// Notes:
///   1. The eleven terms are added in increasing powers, each power formed by
///      repeated multiplication; at J2000.0 the result is exactly 23.43929111111111.
double mean_obliquity(double jd) noexcept;

/// Rotates from the frame of the Earth series to the FK5 equator.
///   v:       AU, rectangular, VSOP87 mean ecliptic and equinox of J2000.0
///   returns: AU, rectangular, FK5 mean equator and equinox of J2000.0
/// Notes:
///   1. The matrix is rounded to twelve decimals, so lengths change by less
///      than 5 parts in 1e13.
Vector3 vsop_to_fk5(Vector3 v) noexcept;

/// Precesses equatorial coordinates from J2000.0 (IAU 1976 angles).
///   v:       AU, rectangular, mean equator and equinox of J2000.0
///   jd:      Julian Day of the target equinox (TD); any date
///   returns: AU, rectangular, mean equator and equinox of jd
/// Notes:
///   1. jd = J2000_JD returns v unchanged.
Vector3 precess_rectangular(Vector3 v, double jd) noexcept;

/// Geocentric position of the Sun in the frame of an orbit's elements.
///   jd:         Julian Day of the position (TD)
///   equinox_jd: Julian Day of the equinox to refer it to
///   returns:    AU, rectangular, FK5 mean equator and equinox of equinox_jd
/// Notes:
///   1. Geometric: no aberration, nutation or light-time.
Vector3 sun_equatorial_rectangular(double jd, double equinox_jd) noexcept;

}  // namespace ephem

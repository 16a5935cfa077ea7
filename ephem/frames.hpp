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
constexpr double mean_obliquity(double jd) noexcept {
    // Coefficients in degrees: arcseconds / 3600.
    const double u = ten_millennia_since_j2000(jd);
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double u4 = u3 * u;
    const double u5 = u4 * u;
    const double u6 = u5 * u;
    const double u7 = u6 * u;
    const double u8 = u7 * u;
    const double u9 = u8 * u;
    const double u10 = u9 * u;
    return 23.43929111111111               // 23 26' 21.448"
           + -1.3002583333333335 * u       // -4680.93"
           + -0.00043055555555555555 * u2  // -1.55"
           + 0.5553472222222222 * u3       // +1999.25"
           + -0.014272222222222223 * u4    // -51.38"
           + -0.06935277777777778 * u5     // -249.67"
           + -0.010847222222222222 * u6    // -39.05"
           + 0.001977777777777778 * u7     // +7.12"
           + 0.007741666666666667 * u8     // +27.87"
           + 0.0016083333333333334 * u9    // +5.79"
           + 0.0006805555555555556 * u10;  // +2.45"
}

/// Rotates from the frame of the Earth series to the FK5 equator.
///   v:       AU, rectangular, VSOP87 mean ecliptic and equinox of J2000.0
///   returns: AU, rectangular, FK5 mean equator and equinox of J2000.0
/// Notes:
///   1. The matrix is rounded to twelve decimals, so lengths change by less
///      than 5 parts in 1e13.
constexpr Vector3 vsop_to_fk5(Vector3 v) noexcept {
    return Vector3{v.x + 0.000000440360 * v.y - 0.000000190919 * v.z,
                   -0.000000479966 * v.x + 0.917482137087 * v.y - 0.397776982902 * v.z,
                   0.397776982902 * v.y + 0.917482137087 * v.z};
}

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

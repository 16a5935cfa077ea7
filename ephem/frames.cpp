/*
 * Turns the Earth series' Sun vector into the equatorial frame of an orbit's equinox by two
 * fixed-order rotations: ecliptic to J2000.0 equator, then precession to the target equinox. The
 * obliquity polynomial stands apart from that chain. Everything is computed from the arguments
 * alone, with no shared state.
 */
#include "ephem/frames.hpp"

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/earth_series.hpp"

namespace ephem {

double mean_obliquity(double jd) noexcept {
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
    // For u = 0.01 the linear term dominates, lowering the angle by about 0.0130 degrees (46.8").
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

Vector3 vsop_to_fk5(Vector3 v) noexcept {
    // Essentially a turn about x by the J2000.0 obliquity (cosine 0.9175, sine 0.3978); the tiny
    // first-row and first-column terms align the two frames' axes.
    return Vector3{v.x + 0.000000440360 * v.y - 0.000000190919 * v.z,
                   -0.000000479966 * v.x + 0.917482137087 * v.y - 0.397776982902 * v.z,
                   0.397776982902 * v.y + 0.917482137087 * v.z};
}

Vector3 precess_rectangular(Vector3 v, double jd) noexcept {
    // With t = 0 all three angles vanish and the matrix is the identity; t = 1 gives zeta =
    // 2306.538", about 0.6407 degrees.
    const double t = centuries_since_j2000(jd);
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Arcseconds, then radians.
    const double zeta = (2306.2181 * t + 0.30188 * t2 + 0.017998 * t3) / 3600.0 * DEG_TO_RAD;
    const double z = (2306.2181 * t + 1.09468 * t2 + 0.018203 * t3) / 3600.0 * DEG_TO_RAD;
    const double theta = (2004.3109 * t - 0.42665 * t2 - 0.041833 * t3) / 3600.0 * DEG_TO_RAD;

    const double c_zeta = std::cos(zeta);
    const double s_zeta = std::sin(zeta);
    const double c_z = std::cos(z);
    const double s_z = std::sin(z);
    const double c_theta = std::cos(theta);
    const double s_theta = std::sin(theta);

    // Product of three rotations, by zeta, theta, then z; swapping zeta and z would break it,
    // since they differ from the t squared term on.
    return Vector3{(c_zeta * c_z * c_theta - s_zeta * s_z) * v.x +
                       (-s_zeta * c_z * c_theta - c_zeta * s_z) * v.y - s_theta * c_z * v.z,
                   (c_zeta * s_z * c_theta + s_zeta * c_z) * v.x +
                       (-s_zeta * s_z * c_theta + c_zeta * c_z) * v.y - s_theta * s_z * v.z,
                   c_zeta * s_theta * v.x - s_zeta * s_theta * v.y + c_theta * v.z};
}

Vector3 sun_equatorial_rectangular(double jd, double equinox_jd) noexcept {
    // Only the series sees jd and only the precession sees equinox_jd; exchanging them would move
    // the Sun along its path.
    return precess_rectangular(vsop_to_fk5(sun_ecliptic_rectangular(jd)), equinox_jd);
}

}  // namespace ephem

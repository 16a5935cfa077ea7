#include "ephem/frames.hpp"

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/earth_series.hpp"

namespace ephem {

Vector3 precess_rectangular(Vector3 v, double jd) noexcept {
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

    return Vector3{(c_zeta * c_z * c_theta - s_zeta * s_z) * v.x +
                       (-s_zeta * c_z * c_theta - c_zeta * s_z) * v.y - s_theta * c_z * v.z,
                   (c_zeta * s_z * c_theta + s_zeta * c_z) * v.x +
                       (-s_zeta * s_z * c_theta + c_zeta * c_z) * v.y - s_theta * s_z * v.z,
                   c_zeta * s_theta * v.x - s_zeta * s_theta * v.y + c_theta * v.z};
}

Vector3 sun_equatorial_rectangular(double jd, double equinox_jd) noexcept {
    return precess_rectangular(vsop_to_fk5(sun_ecliptic_rectangular(jd)), equinox_jd);
}

}  // namespace ephem

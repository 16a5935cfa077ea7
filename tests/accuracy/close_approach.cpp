/*
 * Turns a position and velocity given relative to the Earth into orbital elements. place_body adds
 * the Earth's heliocentric state, rotates the sum into the J2000 ecliptic, and derives size, shape
 * and orientation from the angular momentum and eccentricity vectors. Angles stay in radians until
 * they are stored as degrees.
 */
#include "tests/accuracy/close_approach.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>

namespace elkard::accuracy {

namespace {

// Gaussian gravitational constant squared: the Sun's GM in AU^3/day^2.
constexpr double SUN_GM = 0.01720209895 * 0.01720209895;

// Angle of a vector's projection, degrees, 0 to 360.
double degrees_0_360(double radians) noexcept {
    return eraAnp(radians) * ERFA_DR2D;
}

}  // namespace

RecordValues place_body(const Placement& placement) noexcept {
    double date1 = 0.0;
    double date2 = 0.0;
    eraCal2jd(placement.year, placement.month, placement.day, &date1, &date2);
    double earth_helio[2][3];
    double earth_bary[2][3];
    eraEpv00(date1, date2, earth_helio, earth_bary);

    // Heliocentric position and velocity, ICRS axes.
    double unit[3];
    double length = 0.0;
    double direction[3] = {placement.direction[0], placement.direction[1],
                           placement.direction[2]};
    // Normalising first makes placement.distance alone set how far the body is from the Earth,
    // whatever the direction's length.
    eraPn(direction, &length, unit);
    double position_icrs[3];
    double velocity_icrs[3];
    for (int k = 0; k < 3; ++k) {
        position_icrs[k] = earth_helio[0][k] + placement.distance * unit[k];
        velocity_icrs[k] = earth_helio[1][k] + placement.velocity_offset[k];
    }

    // To the J2000 ecliptic, the frame of the elements.
    double icrs_to_ecliptic[3][3];
    eraEcm06(ERFA_DJ00, 0.0, icrs_to_ecliptic);
    double r[3];
    double v[3];
    eraRxp(icrs_to_ecliptic, position_icrs, r);
    eraRxp(icrs_to_ecliptic, velocity_icrs, v);

    const double radius = eraPm(r);
    double h[3];  // angular momentum per unit mass
    eraPxp(r, v, h);
    double v_cross_h[3];
    eraPxp(v, h, v_cross_h);
    double e_vector[3];  // towards perihelion, length the eccentricity
    for (int k = 0; k < 3; ++k) e_vector[k] = v_cross_h[k] / SUN_GM - r[k] / radius;
    const double e = eraPm(e_vector);
    // From the orbital energy: at radius 1 with v squared equal to SUN_GM, a = 1 / (2 - 1) = 1 AU.
    // Above escape speed a turns negative.
    const double a = 1.0 / (2.0 / radius - eraPdp(v, v) / SUN_GM);

    // h points along (sin i sin node, -sin i cos node, cos i), hence the minus sign on h[1].
    const double node = std::atan2(h[0], -h[1]);
    const double inclination = std::atan2(std::hypot(h[0], h[1]), h[2]);
    // The node line and the in-plane direction 90 degrees on from it.
    double node_line[3] = {std::cos(node), std::sin(node), 0.0};
    double h_unit[3];
    double h_length = 0.0;
    eraPn(h, &h_length, h_unit);
    double across[3];
    eraPxp(h_unit, node_line, across);
    const double arg_perihelion =
        std::atan2(eraPdp(e_vector, across), eraPdp(e_vector, node_line));
    const double argument_of_latitude = std::atan2(eraPdp(r, across), eraPdp(r, node_line));
    // May lie outside -pi to pi. A surplus turn flips the signs of both half-angle terms below,
    // which moves the eccentric anomaly by one turn, and degrees_0_360 removes it.
    const double true_anomaly = argument_of_latitude - arg_perihelion;

    RecordValues values;
    values.epoch_year = placement.year;
    values.epoch_month = placement.month;
    values.epoch_day = placement.day;
    values.semimajor_axis = a;
    values.eccentricity = e;
    values.inclination = inclination * ERFA_DR2D;
    values.node = degrees_0_360(node);
    values.arg_perihelion = degrees_0_360(arg_perihelion);
    // Above 1 the square root of 1 - e has no real value, so mean_anomaly is set for ellipses
    // only; callers check the eccentricity first.
    if (e < 1.0) {
        const double eccentric_anomaly =
            2.0 * std::atan2(std::sqrt(1.0 - e) * std::sin(true_anomaly / 2.0),
                             std::sqrt(1.0 + e) * std::cos(true_anomaly / 2.0));
        values.mean_anomaly =
            degrees_0_360(eccentric_anomaly - e * std::sin(eccentric_anomaly));
    }
    return values;
}

}  // namespace elkard::accuracy

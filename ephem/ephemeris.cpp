// The exact path: the orbit plane, the position on the ellipse, one
// light-time step and the triangle of Sun, Earth and body, for
// compute_ephemeris and elongation_at; and the mean motion and time of
// perihelion.
#include "ephem/ephemeris.hpp"

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/elementary_functions.hpp"
#include "ephem/internal/exact_triangle.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/internal/rounding_model.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/kepler.hpp"

namespace ephem {

namespace {

// A cosine that rounding has pushed a few units of the last place past +-1;
// not-a-number passes through (both comparisons are false).
double clamp_cosine(double c) noexcept {
    if (c < -1.0) {
        return -1.0;
    }
    if (c > 1.0) {
        return 1.0;
    }
    return c;
}

// Heliocentric equatorial position: x = r a_x sin(A_x + omega + v), the
// amplitudes and phases taking the orbit plane into the equatorial frame.
struct OrbitPlane {
    double amplitude_x, amplitude_y, amplitude_z;
    double phase_x, phase_y, phase_z;  // A + omega, rad
};

OrbitPlane orbit_plane(double node, double arg_perihelion, double inclination,
                       Obliquity obliquity) noexcept {
    const double sin_node = std::sin(node);
    const double cos_node = std::cos(node);
    const double sin_incl = std::sin(inclination);
    const double cos_incl = std::cos(inclination);
    const OrbitPlaneMatrix<double> k =
        orbit_plane_matrix(sin_node, cos_node, sin_incl, cos_incl, obliquity.sin, obliquity.cos);

    return OrbitPlane{
        .amplitude_x = std::sqrt(k.f * k.f + k.p * k.p),
        .amplitude_y = std::sqrt(k.g * k.g + k.q * k.q),
        .amplitude_z = std::sqrt(k.h * k.h + k.s * k.s),
        .phase_x = std::atan2(k.f, k.p) + arg_perihelion,
        .phase_y = std::atan2(k.g, k.q) + arg_perihelion,
        .phase_z = std::atan2(k.h, k.s) + arg_perihelion,
    };
}

// What an ephemeris sets up once: the orbit plane and the mean motion.
struct OrbitSetUp {
    OrbitPlane plane;
    double mean_motion;  // degrees per day
};

OrbitSetUp set_up(const OrbitElements& el, Obliquity obliquity) noexcept {
    return {orbit_plane(radians_of(el.node), radians_of(el.arg_perihelion),
                        radians_of(el.inclination), obliquity),
            mean_motion(el.semimajor_axis)};
}

// Position on the ellipse at one instant.
struct OrbitPoint {
    double true_anomaly;  // rad
    double radius;        // AU
    Vector3 equatorial;   // heliocentric, AU
};

// sqrt((1 + e) / (1 - e)), the factor between tan(E / 2) and tan(v / 2).
double half_angle_factor(double e) noexcept { return std::sqrt((1.0 + e) / (1.0 - e)); }

// The point of the orbit with eccentric anomaly anomaly_deg (degrees); factor is
// half_angle_factor(el.eccentricity).
OrbitPoint orbit_point(const OrbitElements& el, const OrbitPlane& plane, double factor,
                       double anomaly_deg) noexcept {
    const double a = el.semimajor_axis;
    const double e = el.eccentricity;
    const double anomaly = anomaly_deg * DEG_TO_RAD;  // E, rad
    const double v = 2.0 * elementary::atan(factor * elementary::tan(anomaly / 2.0));
    const double r = radius_at(a, e, std::cos(anomaly));
    return OrbitPoint{v, r,
                      Vector3{r * plane.amplitude_x * std::sin(plane.phase_x + v),
                              r * plane.amplitude_y * std::sin(plane.phase_y + v),
                              r * plane.amplitude_z * std::sin(plane.phase_z + v)}};
}

// The body seen from the Earth: geocentric rectangular coordinates and the
// sum of the squares of the first two, for the declination (the distance
// sums its squares as the Sun's distance does, distance_of).
struct Geocentric {
    double xi, eta, zeta;  // AU
    double across;         // eta^2 + xi^2, AU^2
};

Geocentric geocentric(Vector3 sun, Vector3 body) noexcept {
    const double xi = sun.x + body.x;
    const double eta = sun.y + body.y;
    const double zeta = sun.z + body.z;
    return {xi, eta, zeta, eta * eta + xi * xi};
}

// Summed as the Sun's distance is (sun_distance), so that a body at the Sun
// has exactly the Sun's distance and an elongation of exactly 0.
double distance_of(const Geocentric& g) noexcept {
    return std::sqrt(geocentric_squares(g.xi, g.eta, g.zeta));
}

// Geocentric right ascension, declination and distance of a body.
struct Sighting {
    double ra_hours;
    double dec_deg;
    double distance;  // AU
};

Sighting sight(Vector3 sun, Vector3 body) noexcept {
    const Geocentric g = geocentric(sun, body);
    const double ra_deg = std::atan2(g.eta, g.xi) * RAD_TO_DEG;
    const double dec_deg = std::atan2(g.zeta, std::sqrt(g.across)) * RAD_TO_DEG;
    return Sighting{normalize_hours(ra_deg / 15.0), dec_deg, distance_of(g)};
}

// compute_ephemeris, with the sides of its elongation's triangle.
EphemerisResult ephemeris_of(const OrbitElements& el, double jd, Vector3 sun,
                             ExactTriangle& triangle) noexcept {
    const double node = radians_of(el.node);
    const double arg_perihelion = radians_of(el.arg_perihelion);
    const double inclination = radians_of(el.inclination);
    const OrbitSetUp orbit = set_up(el, obliquity_at(el.equinox_jd));
    const double e = el.eccentricity;

    EphemerisResult out{};

    // Pass 1: the body at jd.
    const double factor = half_angle_factor(e);
    const OrbitPoint now =
        orbit_point(el, orbit.plane, factor,
                    eccentric_anomaly(mean_anomaly_at(jd, el.perihelion_jd, orbit.mean_motion), e));
    out.helio_eq_x = now.equatorial.x;
    out.helio_eq_y = now.equatorial.y;
    out.helio_eq_z = now.equatorial.z;

    const double u = now.true_anomaly + arg_perihelion;  // argument of latitude
    const double r = now.radius;
    out.helio_ecl_x =
        r * (std::cos(u) * std::cos(node) - std::sin(u) * std::sin(node) * std::cos(inclination));
    out.helio_ecl_y =
        r * (std::cos(u) * std::sin(node) + std::sin(u) * std::cos(node) * std::cos(inclination));
    out.helio_ecl_z = r * std::sin(u) * std::sin(inclination);
    out.helio_longitude =
        normalize_degrees(std::atan2(out.helio_ecl_y, out.helio_ecl_x) * RAD_TO_DEG);
    out.helio_latitude = elementary::asin(out.helio_ecl_z / r) * RAD_TO_DEG;

    const Sighting geometric = sight(sun, now.equatorial);
    const double light_time = light_time_of(geometric.distance);
    out.geometric_ra = geometric.ra_hours;
    out.geometric_dec = geometric.dec_deg;
    out.geometric_distance = geometric.distance;
    out.geometric_light_time = light_time;

    // Pass 2: the body when the light left it; the Sun stays at jd.
    const double emission = emission_instant(jd, geometric.distance);
    const OrbitPoint then = orbit_point(
        el, orbit.plane, factor,
        eccentric_anomaly(mean_anomaly_at(emission, el.perihelion_jd, orbit.mean_motion), e));
    const Sighting astrometric = sight(sun, then.equatorial);
    out.astrometric_ra = astrometric.ra_hours;
    out.astrometric_dec = astrometric.dec_deg;
    out.astrometric_distance = astrometric.distance;
    out.astrometric_light_time = light_time_of(astrometric.distance);

    triangle = {sun_distance(sun), astrometric.distance, then.radius};
    out.elongation = triangle_angle(triangle.sun_distance, triangle.distance, triangle.radius);
    out.phase_angle = triangle_angle(triangle.radius, triangle.distance, triangle.sun_distance);
    return out;
}

}  // namespace

// The elongation estimate forms the same bits from the same template.
double mean_motion(double semimajor_axis) noexcept { return mean_motion_of(semimajor_axis); }

double time_of_perihelion(double epoch_jd, double mean_anomaly_deg,
                          double semimajor_axis) noexcept {
    return epoch_jd - mean_anomaly_deg / mean_motion(semimajor_axis);
}

double triangle_cosine(double side1, double side2, double opposite) noexcept {
    return ((side1 * side1 + side2 * side2) - opposite * opposite) / ((side1 + side1) * side2);
}

double triangle_angle(double side1, double side2, double opposite) noexcept {
    return elementary::acos(clamp_cosine(triangle_cosine(side1, side2, opposite))) * RAD_TO_DEG;
}

EphemerisResult compute_ephemeris(const OrbitElements& el, double jd, Vector3 sun) noexcept {
    ExactTriangle ignored;
    return ephemeris_of(el, jd, sun, ignored);
}

ExactTriangle exact_triangle(const OrbitElements& el, double jd, Vector3 sun) noexcept {
    ExactTriangle triangle;
    ephemeris_of(el, jd, sun, triangle);
    return triangle;
}

EphemerisResult compute_ephemeris(const OrbitElements& el, double jd) noexcept {
    return compute_ephemeris(el, jd, sun_equatorial_rectangular(jd, el.equinox_jd));
}

double elongation_at(double jd, const OrbitElements& el) noexcept {
    return compute_ephemeris(el, jd).elongation;
}

}  // namespace ephem

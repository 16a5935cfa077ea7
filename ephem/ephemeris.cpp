#include "ephem/ephemeris.hpp"

#include <cmath>

#include "ephem/calendar.hpp"
#include "ephem/frames.hpp"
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
                       double obliquity) noexcept {
    const double sin_node = std::sin(node);
    const double cos_node = std::cos(node);
    const double sin_incl = std::sin(inclination);
    const double cos_incl = std::cos(inclination);
    const double sin_obl = std::sin(obliquity);
    const double cos_obl = std::cos(obliquity);

    const double f = cos_node;
    const double g = sin_node * cos_obl;
    const double h = sin_node * sin_obl;
    const double p = -sin_node * cos_incl;
    const double q = cos_node * cos_incl * cos_obl - sin_incl * sin_obl;
    const double r = cos_node * cos_incl * sin_obl + sin_incl * cos_obl;

    return OrbitPlane{
        .amplitude_x = std::sqrt(f * f + p * p),
        .amplitude_y = std::sqrt(g * g + q * q),
        .amplitude_z = std::sqrt(h * h + r * r),
        .phase_x = std::atan2(f, p) + arg_perihelion,
        .phase_y = std::atan2(g, q) + arg_perihelion,
        .phase_z = std::atan2(h, r) + arg_perihelion,
    };
}

// Position on the ellipse at one instant.
struct OrbitPoint {
    double true_anomaly;  // rad
    double radius;        // AU
    Vector3 equatorial;   // heliocentric, AU
};

OrbitPoint orbit_point(const OrbitElements& el, const OrbitPlane& plane, double mean_motion,
                       double t) noexcept {
    const double a = el.semimajor_axis;
    const double e = el.eccentricity;
    const double mean_anomaly = (t - el.perihelion_jd) * mean_motion;
    const double ecc = eccentric_anomaly(mean_anomaly, e) * DEG_TO_RAD;
    const double v = 2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) * std::tan(ecc / 2.0));
    const double r = a * (1.0 - e * std::cos(ecc));
    return OrbitPoint{v, r,
                      Vector3{r * plane.amplitude_x * std::sin(plane.phase_x + v),
                              r * plane.amplitude_y * std::sin(plane.phase_y + v),
                              r * plane.amplitude_z * std::sin(plane.phase_z + v)}};
}

// Geocentric right ascension, declination and distance of a body.
struct Sighting {
    double ra_hours;
    double dec_deg;
    double distance;  // AU
};

Sighting sight(Vector3 sun, Vector3 body) noexcept {
    const double xi = sun.x + body.x;
    const double eta = sun.y + body.y;
    const double zeta = sun.z + body.z;
    // One sum of the first two squares serves the declination and the distance.
    const double across = eta * eta + xi * xi;
    const double ra_deg = std::atan2(eta, xi) * RAD_TO_DEG;
    const double dec_deg = std::atan2(zeta, std::sqrt(across)) * RAD_TO_DEG;
    const double distance = std::sqrt(across + zeta * zeta);
    return Sighting{normalize_hours(ra_deg / 15.0), dec_deg, distance};
}

}  // namespace

double triangle_angle(double side1, double side2, double opposite) noexcept {
    const double cosine =
        ((side1 * side1 + side2 * side2) - opposite * opposite) / ((side1 + side1) * side2);
    return std::acos(clamp_cosine(cosine)) * RAD_TO_DEG;
}

EphemerisResult compute_ephemeris(const OrbitElements& el, double jd, Vector3 sun) noexcept {
    const double obliquity = mean_obliquity(el.equinox_jd) * DEG_TO_RAD;
    const double node = el.node * DEG_TO_RAD;
    const double arg_perihelion = el.arg_perihelion * DEG_TO_RAD;
    const double inclination = el.inclination * DEG_TO_RAD;
    const OrbitPlane plane = orbit_plane(node, arg_perihelion, inclination, obliquity);
    const double a = el.semimajor_axis;
    const double mean_motion = GAUSS_DEG_PER_DAY / (a * std::sqrt(a));

    EphemerisResult out{};

    // Pass 1: the body at jd.
    const OrbitPoint now = orbit_point(el, plane, mean_motion, jd);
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
    out.helio_latitude = std::asin(out.helio_ecl_z / r) * RAD_TO_DEG;

    const Sighting geometric = sight(sun, now.equatorial);
    const double light_time = geometric.distance * LIGHT_DAYS_PER_AU;
    out.geometric_ra = geometric.ra_hours;
    out.geometric_dec = geometric.dec_deg;
    out.geometric_distance = geometric.distance;
    out.geometric_light_time = light_time;

    // Pass 2: the body when the light left it; the Sun stays at jd.
    const OrbitPoint then = orbit_point(el, plane, mean_motion, jd - light_time);
    const Sighting astrometric = sight(sun, then.equatorial);
    out.astrometric_ra = astrometric.ra_hours;
    out.astrometric_dec = astrometric.dec_deg;
    out.astrometric_distance = astrometric.distance;
    out.astrometric_light_time = astrometric.distance * LIGHT_DAYS_PER_AU;

    // Summed in the order of the distance, so that a body at the Sun has
    // exactly the Sun's distance and an elongation of exactly 0.
    const double sun_distance = std::sqrt((sun.y * sun.y + sun.x * sun.x) + sun.z * sun.z);
    out.elongation = triangle_angle(sun_distance, astrometric.distance, then.radius);
    out.phase_angle = triangle_angle(then.radius, astrometric.distance, sun_distance);
    return out;
}

EphemerisResult compute_ephemeris(const OrbitElements& el, double jd) noexcept {
    return compute_ephemeris(el, jd, sun_equatorial_rectangular(jd, el.equinox_jd));
}

double elongation_at(double jd, const OrbitElements& el) noexcept {
    return compute_ephemeris(el, jd).elongation;
}

}  // namespace ephem

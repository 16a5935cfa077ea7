// Orbits for the elongation predicate's stress program and tests: random
// elements of every kind the predicate meets, close approaches to the Earth
// built from a position and a velocity, and the exact path's elongation and
// cosine to hold the predicate to. The orbits are referred to the
// equinox of 2000 January 1.0, the one orbit databases use.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/exact_triangle.hpp"
#include "ephem/time_arguments.hpp"

namespace elkard::samples {

inline constexpr double ELEMENTS_EQUINOX_JD = ephem::JANUARY_1_2000_JD;

// That equinox, set up for the elongation predicate.
inline const ephem::PredicateEquinox ELEMENTS_EQUINOX{ELEMENTS_EQUINOX_JD};

// A body's elongation as the exact path forms it, and the cosine c_x it is
// the arc cosine of (before c_x is held to [-1, 1]), which an estimate's
// bound covers: both from one computation.
struct ExactElongation {
    double degrees;  // elongation_at(jd, el), bit for bit
    double cosine;   // c_x
};

inline ExactElongation exact_elongation(const ephem::OrbitElements& el, double jd,
                                        ephem::Vector3 sun) {
    const ephem::ExactTriangle t = ephem::exact_triangle(el, jd, sun);
    return {ephem::triangle_angle(t.sun_distance, t.distance, t.radius),
            ephem::triangle_cosine(t.sun_distance, t.distance, t.radius)};
}

// Elements as an orbit catalogue gives them, with the mean anomaly at an
// epoch (degrees, AU).
inline ephem::OrbitElements with_mean_anomaly(double a, double e, double i, double w, double node,
                                              double mean_anomaly, double epoch_jd) {
    return {a,
            e,
            i,
            w,
            node,
            ELEMENTS_EQUINOX_JD,
            ephem::time_of_perihelion(epoch_jd, mean_anomaly, a)};
}

// splitmix64: small, fast and good enough to spread the inputs.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    double unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }  // [0, 1)
    double within(double low, double high) { return low + (high - low) * unit(); }
};

// An orbit and the instant of its position.
struct OrbitAt {
    ephem::OrbitElements el;
    double jd;
};

inline constexpr double FIRST_JD = 2415020.5;  // 1900
inline constexpr double LAST_JD = 2488069.5;   // 2100

// Elements in the catalogue's frame from a heliocentric equatorial position
// (AU) and velocity (AU per day) at jd.
inline ephem::OrbitElements elements_from_state(ephem::Vector3 p, ephem::Vector3 v, double jd) {
    const double obliquity = ephem::mean_obliquity(ELEMENTS_EQUINOX_JD) * ephem::DEG_TO_RAD;
    const double c = std::cos(obliquity);
    const double s = std::sin(obliquity);
    const auto to_ecliptic = [&](ephem::Vector3 w) {
        return ephem::Vector3{w.x, c * w.y + s * w.z, -s * w.y + c * w.z};
    };
    p = to_ecliptic(p);
    v = to_ecliptic(v);
    const double k = ephem::GAUSS_DEG_PER_DAY * ephem::DEG_TO_RAD;  // rad per day
    const double mu = k * k;
    const auto dot = [](ephem::Vector3 a, ephem::Vector3 b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    };
    const auto cross = [](ephem::Vector3 a, ephem::Vector3 b) {
        return ephem::Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    const double r = std::sqrt(dot(p, p));
    const ephem::Vector3 h = cross(p, v);
    const double hn = std::sqrt(dot(h, h));
    const ephem::Vector3 vh = cross(v, h);
    const ephem::Vector3 ev{vh.x / mu - p.x / r, vh.y / mu - p.y / r, vh.z / mu - p.z / r};
    const double e = std::sqrt(dot(ev, ev));
    const double a = 1.0 / (2.0 / r - dot(v, v) / mu);
    const double inclination = std::acos(h.z / hn);
    const double node = std::atan2(h.x, -h.y);
    const ephem::Vector3 to_node{std::cos(node), std::sin(node), 0.0};
    const ephem::Vector3 normal_in_plane =
        cross(ephem::Vector3{h.x / hn, h.y / hn, h.z / hn}, to_node);
    const double arg_perihelion = std::atan2(dot(ev, normal_in_plane), dot(ev, to_node));
    const double cos_anomaly = (1.0 - r / a) / e;  // of the eccentric anomaly E
    const double sin_anomaly = dot(p, v) / (e * std::sqrt(mu * a));
    const double anomaly = std::atan2(sin_anomaly, cos_anomaly);
    const double mean_anomaly = (anomaly - e * std::sin(anomaly)) * ephem::RAD_TO_DEG;
    return {a,
            e,
            inclination * ephem::RAD_TO_DEG,
            arg_perihelion * ephem::RAD_TO_DEG,
            node * ephem::RAD_TO_DEG,
            ELEMENTS_EQUINOX_JD,
            ephem::time_of_perihelion(jd, mean_anomaly, a)};
}

// A random direction, uniform over the sphere.
inline ephem::Vector3 random_direction(Random& random) {
    const double z = random.within(-1.0, 1.0);
    const double angle = random.within(0.0, ephem::TWO_PI);
    const double across = std::sqrt(1.0 - z * z);
    return ephem::Vector3{across * std::cos(angle), across * std::sin(angle), z};
}

// The Earth's heliocentric position at jd and its velocity, AU and AU per
// day, from the Sun the library computes.
struct EarthState {
    ephem::Vector3 position;
    ephem::Vector3 velocity;
};

inline EarthState earth_at(double jd) {
    const ephem::Vector3 sun = ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD);
    const ephem::Vector3 before = ephem::sun_equatorial_rectangular(jd - 0.5, ELEMENTS_EQUINOX_JD);
    const ephem::Vector3 after = ephem::sun_equatorial_rectangular(jd + 0.5, ELEMENTS_EQUINOX_JD);
    return {{-sun.x, -sun.y, -sun.z},
            {-(after.x - before.x), -(after.y - before.y), -(after.z - before.z)}};
}

// A body `distance` AU from the Earth at jd (in a random direction), moving
// with the Earth's velocity changed by up to `relative_speed` AU per day.
inline OrbitAt close_approach(Random& random, double jd, double distance, double relative_speed) {
    const EarthState earth = earth_at(jd);
    const ephem::Vector3 d = random_direction(random);
    const ephem::Vector3 w = random_direction(random);
    const double speed = relative_speed * random.unit();
    const ephem::Vector3 p{earth.position.x + distance * d.x, earth.position.y + distance * d.y,
                           earth.position.z + distance * d.z};
    const ephem::Vector3 v{earth.velocity.x + speed * w.x, earth.velocity.y + speed * w.y,
                           earth.velocity.z + speed * w.z};
    return {elements_from_state(p, v, jd), jd};
}

// A body on a very eccentric orbit (e from 0.985 to 0.9995, about the
// estimate's hardest Kepler problems) passing its perihelion within `distance`
// AU of the Earth, within a day or so of jd: the slope 1 - e cos E is least
// there and the body closest.
inline OrbitAt perihelion_near_the_earth(Random& random, double jd, double distance) {
    const EarthState earth = earth_at(jd);
    const ephem::Vector3 d = random_direction(random);
    const double offset = distance * random.unit();
    const ephem::Vector3 p{earth.position.x + offset * d.x, earth.position.y + offset * d.y,
                           earth.position.z + offset * d.z};
    const double q = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Velocity at perihelion: across the radius, of the speed sqrt(mu (1 + e) / q).
    const ephem::Vector3 n = random_direction(random);
    const double along = (n.x * p.x + n.y * p.y + n.z * p.z) / (q * q);
    const ephem::Vector3 t{n.x - along * p.x, n.y - along * p.y, n.z - along * p.z};
    const double t_length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
    const double e = random.within(0.985, 0.9995);
    const double k = ephem::GAUSS_DEG_PER_DAY * ephem::DEG_TO_RAD;
    const double speed = k * std::sqrt((1.0 + e) / q);
    OrbitAt o{elements_from_state(
                  p, {speed * t.x / t_length, speed * t.y / t_length, speed * t.z / t_length}, jd),
              jd};
    o.el.perihelion_jd += random.within(-1.0, 1.0);  // near perihelion, on either side
    return o;
}

// A random angle in degrees, mostly within one turn, now and then up to ten.
inline double random_angle(Random& random) {
    return random.next() % 8 == 0 ? random.within(-3600.0, 3600.0) : random.within(-360.0, 360.0);
}

// Elements of the estimate's domain, its edges included; epochs mostly
// within 1900-2100, now and then thousands of years away.
inline OrbitAt random_orbit_in_domain(Random& random) {
    const double jd = std::floor(random.next() % 16 == 0 ? random.within(0.0, 5e6)
                                                         : random.within(FIRST_JD, LAST_JD)) +
                      0.5;
    double a;
    double e;
    switch (random.next() % 8) {
        case 0:  // distant, eccentric
            a = random.within(100.0, 2000.0);
            e = random.within(0.9, 0.995);
            break;
        case 1:  // the edges of the domain
            a = random.next() % 2 == 0 ? 2000.0 : 0.3;
            e = random.next() % 2 == 0 ? 0.995 : random.unit() * 0.995;
            break;
        case 2:  // near the Earth's orbit
            a = random.within(0.8, 1.3);
            e = random.within(0.0, 0.3);
            break;
        case 3:  // very near the Sun, and eccentricities close to 1
            a = random.next() % 2 == 0 ? std::exp(random.within(std::log(1e-3), std::log(0.3)))
                                       : 0.3 * std::exp(random.unit() * std::log(2000.0 / 0.3));
            e = 1.0 - std::exp(random.within(std::log(1e-9), std::log(5e-3)));
            break;
        default:  // asteroids of every kind: a log-uniform from 0.3 to 2000 AU
            a = 0.3 * std::exp(random.unit() * std::log(2000.0 / 0.3));
            e = random.unit() * 0.995;
            break;
    }
    const double mean_anomaly = random_angle(random);
    return {{a, e, random_angle(random), random_angle(random), random_angle(random),
             ELEMENTS_EQUINOX_JD, ephem::time_of_perihelion(jd, mean_anomaly, a)},
            jd};
}

// Elements outside the domain, of every kind.
inline OrbitAt random_orbit_outside(Random& random) {
    OrbitAt o = random_orbit_in_domain(random);
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    switch (random.next() % 12) {
        case 0:
            o.el.eccentricity = 1.0;
            break;
        case 1:
            o.el.eccentricity = random.within(1.0, 1.5);
            break;
        case 2:
            o.el.eccentricity = -random.unit();
            break;
        case 3:
            o.el.semimajor_axis = -random.within(0.0, 10.0);
            break;
        case 4:
            o.el.semimajor_axis = 0.0;
            break;
        case 5:
            o.el.semimajor_axis = random.within(2000.0, 1e6);
            break;
        case 6:
            o.el.arg_perihelion = random.next() % 2 == 0 ? 1e20 : INF;
            break;
        case 7:
            o.el.node = random.within(3600.0, 1e7);
            break;
        case 8:
            o.el.inclination = NaN;
            break;
        case 9:
            o.el.perihelion_jd = o.jd - random.within(1e8, 1e12);
            break;  // huge M
        case 10:
            o.el.semimajor_axis = random.within(2000.0, 1e300);
            break;
        default:
            o.el.equinox_jd = ephem::J2000_JD;
            break;
    }
    return o;
}

}  // namespace elkard::samples

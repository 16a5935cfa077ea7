// The steps that the exact path (kepler.cpp, ephemeris.cpp) and the
// elongation estimate both take, one template each over double and the lane
// vector Vec (not part of the installed library). Where the estimate's proof
// (elongation_bound.hpp, "Shared doubles") takes a value to be the exact
// path's own bits, both paths form it by calling the same function here: the
// same operations on the same doubles, lane by lane, give the same bits
// (lanes.hpp), and no second copy of an expression can drift from the first.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

#include "ephem/angles.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/internal/lanes.hpp"

namespace ephem {

/// An angle in radians: fl(degrees DEG_TO_RAD), the node's, the
/// inclination's, the perihelion argument's and the mean anomaly's.
template <typename T>
[[gnu::always_inline]] inline T radians_of(const T& degrees) noexcept {
    return degrees * DEG_TO_RAD;
}

// --- The mean anomaly ------------------------------------------------------------

/// Mean anomaly at t, degrees: (t - T) n.
///   t, perihelion_jd: Julian Days; mean_motion: degrees per day
template <typename T>
[[gnu::always_inline]] inline T mean_anomaly_at(const T& t, const T& perihelion_jd,
                                                const T& mean_motion) noexcept {
    return (t - perihelion_jd) * mean_motion;
}

/// Mean daily motion, degrees per day: GAUSS_DEG_PER_DAY / (a sqrt(a)).
template <typename T>
[[gnu::always_inline]] inline T mean_motion_of(const T& a) noexcept {
    return GAUSS_DEG_PER_DAY / (a * square_root(a));
}

/// Whole turns in f >= 0 as a 32-bit count, converted back to double. A
/// double: counts that do not fit, and not-a-number, give INT_MIN, as the
/// x86-64 truncating conversion does, but without an undefined conversion.
[[gnu::always_inline]] inline double whole_turns(double f) noexcept {
    return static_cast<double>(f < 2147483648.0 ? static_cast<int>(f) : INT_MIN);
}

/// The same for every lane; the caller keeps f below 2^31 (where this and
/// the double's conversion agree).
[[gnu::always_inline]] inline Vec whole_turns(const Vec& f) noexcept {
    using Turns = std::int32_t __attribute__((vector_size(8)));
    Vec turns;
    for (std::size_t p = 0; p < PAIRS; ++p) {
        turns.p[p] = __builtin_convertvector(__builtin_convertvector(f.p[p], Turns), Pair);
    }
    return turns;
}

/// A mean anomaly of one turn folded onto [0, pi].
template <typename T>
struct ReducedAnomaly {
    T m;     // rad, 0 to pi for a mean anomaly of fewer than 2^31 turns
    T flip;  // +1 or -1: E = flip * (the root for m)
};

/// Whole turns removed keeping the sign, the rest brought into [0, 2 pi]
/// (strictly below 0 only: -0 stays) and folded onto [0, pi], since
/// E - e sin E is odd in E.
///   mean_anomaly_deg: M, degrees
template <typename T>
[[gnu::always_inline]] inline ReducedAnomaly<T> reduce_mean_anomaly(
    const T& mean_anomaly_deg) noexcept {
    const T m = radians_of(mean_anomaly_deg);
    const T sign = select(m < 0.0, -1.0, 1.0);
    const T f = magnitude(m) / TWO_PI;
    T r = (f - whole_turns(f)) * 2.0 * PI * sign;
    r = select(r < 0.0, r + TWO_PI, r);
    const auto folds = r > PI;
    return {select(folds, TWO_PI - r, r), select(folds, -1.0, 1.0)};
}

// --- The orbit plane ---------------------------------------------------------------

/// The 3 x 2 matrix taking the orbit plane's (cos, sin) of the argument of
/// latitude into equatorial coordinates: x = f cos u + p sin u, and so on.
template <typename T>
struct OrbitPlaneMatrix {
    T f, g, h;  // the column of cos u
    T p, q, s;  // the column of sin u
};

/// From the node's and the inclination's sines and cosines (each path its
/// own) and the obliquity's (shared).
template <typename T>
[[gnu::always_inline]] inline OrbitPlaneMatrix<T> orbit_plane_matrix(
    const T& sin_node, const T& cos_node, const T& sin_incl, const T& cos_incl, double sin_obl,
    double cos_obl) noexcept {
    return {cos_node,
            sin_node * cos_obl,
            sin_node * sin_obl,
            -sin_node * cos_incl,
            cos_node * cos_incl * cos_obl - sin_incl * sin_obl,
            cos_node * cos_incl * sin_obl + sin_incl * cos_obl};
}

// --- The point --------------------------------------------------------------------

/// The radius vector at an eccentric anomaly, AU: a (1 - e cos E).
///   cos_anomaly: cos E (each path its own)
template <typename T>
[[gnu::always_inline]] inline T radius_at(const T& a, const T& e, const T& cos_anomaly) noexcept {
    return a * (1.0 - e * cos_anomaly);
}

// --- Distances and the light-time ----------------------------------------------

/// (y^2 + x^2) + z^2: the exact path's sum for a geocentric length, the
/// body's and the Sun's alike, so that a body at the Sun has exactly the
/// Sun's distance.
template <typename T>
[[gnu::always_inline]] inline T geocentric_squares(const T& x, const T& y, const T& z) noexcept {
    return (y * y + x * x) + z * z;
}

/// The Sun's distance R, AU, from its geocentric position (Vector3 or Vec3).
template <typename V>
[[gnu::always_inline]] inline auto sun_distance(const V& sun) noexcept {
    return square_root(geocentric_squares(sun.x, sun.y, sun.z));
}

/// The light-time of a distance D (AU), days.
template <typename T>
[[gnu::always_inline]] inline T light_time_of(const T& distance) noexcept {
    return distance * LIGHT_DAYS_PER_AU;
}

/// The instant the light seen at jd left a body D away: jd - D LIGHT_DAYS_PER_AU.
template <typename T>
[[gnu::always_inline]] inline T emission_instant(const T& jd, const T& distance) noexcept {
    return jd - light_time_of(distance);
}

}  // namespace ephem

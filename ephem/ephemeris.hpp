#pragma once

#include "ephem/vector3.hpp"

namespace ephem {

/// Gaussian gravitational constant, degrees per day (mean motion of a body
/// of negligible mass at 1 AU).
inline constexpr double GAUSS_DEG_PER_DAY = 0.9856076686;

/// Light-time for one astronomical unit, days.
inline constexpr double LIGHT_DAYS_PER_AU = 0.0057755183;

/// Heliocentric elliptic orbit.
struct OrbitElements {
    double semimajor_axis;  ///< a, AU
    double eccentricity;    ///< e, 0 <= e < 1 for a meaningful result
    double inclination;     ///< i, degrees
    double arg_perihelion;  ///< omega, degrees
    double node;            ///< Omega, longitude of the ascending node, degrees
    double equinox_jd;      ///< Julian Day of the equinox the angles refer to
    double perihelion_jd;   ///< T, Julian Day of perihelion passage
};

/// Mean daily motion on an elliptic orbit.
///   semimajor_axis: a, AU
///   returns:        degrees per day, GAUSS_DEG_PER_DAY / (a sqrt(a))
/// Notes:
///   1. A zero semimajor axis gives +infinity, a negative one not-a-number.
double mean_motion(double semimajor_axis) noexcept;

/// Time of perihelion passage from the mean anomaly at an epoch.
///   epoch_jd:         Julian Day of the epoch
///   mean_anomaly_deg: M at the epoch, degrees
///   semimajor_axis:   a, AU
///   returns:          Julian Day, epoch_jd - mean_anomaly_deg / mean_motion(a)
/// Notes:
///   1. What OrbitElements.perihelion_jd takes from elements given, as orbit
///      databases give them, with a mean anomaly at an epoch.
///   2. A zero semimajor axis gives the epoch itself for any finite M.
double time_of_perihelion(double epoch_jd, double mean_anomaly_deg,
                          double semimajor_axis) noexcept;

/// Position of a body at one instant. Equatorial and ecliptic frames are those
/// of the orbit's equinox; "geometric" fields ignore light-time, "astrometric"
/// fields show the body where it was when the light left it.
struct EphemerisResult {
    double helio_eq_x;              ///< heliocentric equatorial x, AU
    double helio_eq_y;              ///< heliocentric equatorial y, AU
    double helio_eq_z;              ///< heliocentric equatorial z, AU
    double helio_ecl_x;             ///< heliocentric ecliptic x, AU
    double helio_ecl_y;             ///< heliocentric ecliptic y, AU
    double helio_ecl_z;             ///< heliocentric ecliptic z, AU
    double helio_longitude;         ///< heliocentric ecliptic longitude, degrees, 0 to 360
    double helio_latitude;          ///< heliocentric ecliptic latitude, degrees
    double geometric_ra;            ///< geocentric right ascension, hours, 0 to 24
    double geometric_dec;           ///< geocentric declination, degrees
    double geometric_distance;      ///< geocentric distance, AU
    double geometric_light_time;    ///< geometric_distance * LIGHT_DAYS_PER_AU, days
    double astrometric_ra;          ///< right ascension with light-time, hours, 0 to 24
    double astrometric_dec;         ///< declination with light-time, degrees
    double astrometric_distance;    ///< distance with light-time, AU
    double astrometric_light_time;  ///< astrometric_distance * LIGHT_DAYS_PER_AU, days
    double elongation;              ///< angle Sun-Earth-body, degrees, 0 to 180
    double phase_angle;             ///< angle Sun-body-Earth, degrees, 0 to 180
};

/// Where a body on an elliptic orbit stands at one instant.
///   el:      orbital elements (angles referred to el.equinox_jd)
///   jd:      Julian Day of the position (TD)
///   returns: every field of EphemerisResult
/// Notes:
///   1. Fields 1-12 are the geometric position at jd. Fields 13-18 use the
///      body at jd minus its geometric light-time and the Sun at jd (one
///      light-time iteration).
///   2. No checks: e > 1 gives not-a-number in every position field and in
///      the elongation; a = 0 puts the body at the Sun (fields 1-6 zero,
///      latitude and phase angle not-a-number, elongation exactly 0).
///   3. Near opposition and conjunction the cosines of the elongation and the
///      phase angle are held to [-1, 1], so rounding cannot turn a valid
///      angle into not-a-number.
///   4. The elements come first here and the instant first in elongation_at:
///      both orders are the library's published interface and are kept.
EphemerisResult compute_ephemeris(const OrbitElements& el, double jd) noexcept;

/// As compute_ephemeris(el, jd), with the Sun supplied by the caller.
///   el:      orbital elements
///   jd:      Julian Day of the position (TD)
///   sun:     geocentric Sun at jd, AU, FK5 mean equator and equinox of
///            el.equinox_jd: exactly sun_equatorial_rectangular(jd, el.equinox_jd)
///   returns: the same bits as compute_ephemeris(el, jd)
/// Notes:
///   1. Lets a caller that asks about many orbits at one instant compute the
///      Sun once.
EphemerisResult compute_ephemeris(const OrbitElements& el, double jd, Vector3 sun) noexcept;

/// Solar elongation of a body.
///   jd:      Julian Day (TD)
///   el:      orbital elements
///   returns: degrees, 0 to 180, or not-a-number for an orbit outside the
///            elliptic domain; compute_ephemeris(el, jd).elongation
/// Notes:
///   1. The instant comes first here and second in compute_ephemeris: both
///      orders are the library's published interface and are kept.
double elongation_at(double jd, const OrbitElements& el) noexcept;

/// One angle of a triangle from its three sides (law of cosines).
///   side1, side2: the sides enclosing the angle (any length unit)
///   opposite:     the side facing it
///   returns:      degrees, 0 to 180
/// Notes:
///   1. The cosine ((side1^2 + side2^2) - opposite^2) / ((side1 + side1) * side2)
///      is held to [-1, 1] before acos: a flat triangle can round just outside.
///      A cosine that is not a number (a zero side) stays not a number.
double triangle_angle(double side1, double side2, double opposite) noexcept;

}  // namespace ephem

// The elongation estimate's domain: the orbits and Suns its proof covers,
// each limit with the step of the proof that needs it (not part of the
// installed library).
#pragma once

#include <cmath>

#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

// A body outside the domain goes to the exact path. Each limit, and the step of the
// proof that needs it:
//   every input finite, and the equinox the one served    every step; the
//       shared obliquity. The date and the time of perihelion need no test
//       of their own: either, not finite, makes the mean anomaly not
//       finite, which its limit below refuses (and the elements-only
//       decision holds for them as it stands).
//   0 < a <= MAX_AXIS                                     a > 0: the model's
//       b and mean motion; MAX_AXIS: the elements-only decision (see
//       elongation_predicate.cpp), whose margin of 0.001 R the position
//       errors there (below 1e-10 AU at 2000 AU) must not reach
//   0 <= e < 1                                            Kepler's slope
//       1 - e cos E >= 1 - e > 0, b and the half-angle factor real; the
//       derivations take e >= 0 (a negative e is no orbit). How near 1
//       the proof can go, the requirement reach <= 2^-20 decides.
//   |i|, |omega|, |Omega| <= MAX_ANGLE_DEG                the polynomial
//       sine's reduction (|x| <= 64 rad) and the C library's tested
//       ranges (angles within 64 rad, phases within 70)
//   |M| <= MAX_MEAN_ANOMALY_DEG in both passes            the lanes' 32-bit
//       count of turns agrees with the exact path's (below 2^31 turns,
//       7.7e11 degrees); 1e7 is a round figure well inside
//   MIN_SUN_SQUARED <= (Y^2 + X^2) + Z^2 <= MAX_SUN_SQUARED   R_lo > 0 and
//       the elements-only decision's margin 0.001 R; the real Sun's
//       distance, 0.983 to 1.017 AU, with a margin (a caller's Sun is
//       only ever that one)
// The date itself needs no limit: the light-time proof takes the grid of
// instants near jd whatever it is.
inline constexpr double MAX_AXIS = 2000.0;  // AU
inline constexpr double MAX_ANGLE_DEG = 3600.0;
inline constexpr double MAX_MEAN_ANOMALY_DEG = 1e7;
inline constexpr double MIN_SUN_SQUARED = 0.96;  // AU^2
inline constexpr double MAX_SUN_SQUARED = 1.04;  // AU^2

/// Whether a body's elements and Sun lie in the estimate's domain (the
/// limit on the mean anomaly, which the date enters, the estimate checks
/// itself). Defined here so that it is inlined: the elements-only decision
/// asks it of every body.
///   equinox: the equinox served
///   el, sun: as for elongations_at_least
inline bool in_domain(const PredicateEquinox& equinox, const OrbitElements& el,
                      Vector3 sun) noexcept {
    const auto finite_within = [](double x, double limit) { return std::fabs(x) <= limit; };
    // The exact path's sum of the Sun's squares.
    const double sun2 = geocentric_squares(sun.x, sun.y, sun.z);
    // Each comparison is false for not-a-number.
    return el.semimajor_axis > 0.0 && el.semimajor_axis <= MAX_AXIS && el.eccentricity >= 0.0 &&
           el.eccentricity < 1.0 && finite_within(el.inclination, MAX_ANGLE_DEG) &&
           finite_within(el.arg_perihelion, MAX_ANGLE_DEG) &&
           finite_within(el.node, MAX_ANGLE_DEG) && el.equinox_jd == equinox.jd() &&
           sun2 >= MIN_SUN_SQUARED && sun2 <= MAX_SUN_SQUARED;
}

}  // namespace ephem

// The elongation predicate's estimate: the cosine of each body's elongation
// with a proved bound on its distance from the exact path's, and the domain
// in which it is proved (not part of the installed library).
#pragma once

#include <array>
#include <cmath>
#include <span>

#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// What the estimate takes from PredicateEquinox, which keeps it private.
struct PredicateEquinoxAccess {
    static Obliquity obliquity(const PredicateEquinox& equinox) noexcept {
        return {equinox.sin_obliquity_, equinox.cos_obliquity_};
    }
};

// --- The domain ----------------------------------------------------------------
//
// A body outside it goes to the exact path. Each limit, and the step of the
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
/// asks it of every body, and a call for each cost a run without a minimum
/// about 1 % of its time.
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

/// The estimate for one body.
struct ElongationEstimate {
    bool certified;   ///< in the domain, every step of the proof passed
    double cosine;    ///< c_e, the estimated cosine of the elongation
    double bound;     ///< B: |c_e - the exact path's cosine| <= B
    double distance;  ///< D, the geocentric distance after light-time, AU
};

/// What else the estimate found for a body, for the tests of its steps.
struct EstimateDetails {
    double light_distance;  ///< D of the first pass (for the light-time), AU
    double light_band;      ///< B1: the exact path's first D lies within B1 of it, AU
    double anomaly;         ///< E_e of the second pass, rad (with the sign of the flip)
    double radius;          ///< r of the second pass, AU
    Vector3 position;       ///< X_e of the second pass, heliocentric equatorial, AU
};

/// LANES bodies, as the estimate takes them.
struct LaneBodies {
    std::span<const OrbitElements, LANES> el;
    std::span<const double, LANES> jd;
    std::span<const Vector3, LANES> sun;
};

using LaneEstimates = std::array<ElongationEstimate, LANES>;
using LaneDetails = std::array<EstimateDetails, LANES>;

/// The estimate of LANES bodies at once.
///   equinox: the equinox served
///   bodies:  as for elongations_at_least, one a lane
///   details: receives the details of each lane, unless null
///   returns: one a lane; where certified is false the other fields (and
///            the details) mean nothing
/// Notes:
///   1. "The exact path's cosine" is the quotient
///      ((R^2 + D^2) - r^2) / ((R + R) D) that compute_ephemeris forms before
///      it holds it to [-1, 1] and takes its arc cosine.
LaneEstimates estimate_lanes(const PredicateEquinox& equinox, const LaneBodies& bodies,
                             LaneDetails* details = nullptr) noexcept;

/// estimate_lanes for any number of bodies: as many as the shortest of el,
/// jd, sun and estimates holds (details, when not empty, as long).
void estimate_elongation_cosines(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                                 std::span<const double> jd, std::span<const Vector3> sun,
                                 std::span<ElongationEstimate> estimates,
                                 std::span<EstimateDetails> details = {}) noexcept;

}  // namespace ephem

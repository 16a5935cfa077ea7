// The elongation predicate's estimate: the cosine of each body's elongation
// with a proved bound on its distance from the exact path's, for bodies of
// its domain (estimate_domain.hpp; not part of the installed library).
#pragma once

#include <array>
#include <span>

#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/internal/estimate_domain.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// What the estimate takes from PredicateEquinox, which keeps it private.
struct PredicateEquinoxAccess {
    static Obliquity obliquity(const PredicateEquinox& equinox) noexcept {
        return {equinox.sin_obliquity_, equinox.cos_obliquity_};
    }
};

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

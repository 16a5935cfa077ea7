// The elongation predicate's estimate and work counters, for its tests, its
// stress program and the benchmarks (not part of the installed library).
#pragma once

#include <array>
#include <cstdint>

#include "ephem/elongation_predicate.hpp"

namespace ephem {

/// What elongations_at_least did, summed over calls.
struct PredicateWork {
    std::uint64_t lanes = 0;          ///< lanes decided
    std::uint64_t from_elements = 0;  ///< decided from the elements alone
    std::uint64_t certified = 0;      ///< decided by the estimate and its bound
    std::uint64_t exact = 0;          ///< decided by compute_ephemeris
};

/// elongations_at_least, adding to work what it did.
PredicateDecisions elongations_at_least(const PredicateEquinox& equinox, const PredicateOrbits& el,
                                        const PredicateLanes& jd, const PredicateSuns& sun,
                                        double min_elongation, PredicateWork& work) noexcept;

/// The estimate behind elongations_at_least, for one lane.
struct ElongationEstimate {
    bool certified;   ///< inside the domain, the light-time instant proved the exact one
    double cosine;    ///< estimated cosine of the elongation
    double bound;     ///< proved bound on |cosine - the exact path's cosine|
    double distance;  ///< estimated geocentric distance after light-time, AU
};

using PredicateEstimates = std::array<ElongationEstimate, PREDICATE_BATCH>;

/// The estimate of each lane's elongation cosine with its bound.
///   equinox, el, jd, sun: as for elongations_at_least
///   returns:              per lane; where certified is false, cosine, bound
///                         and distance mean nothing
/// Notes:
///   1. "The exact path's cosine" is the quotient
///      ((R^2 + D^2) - r^2) / (D (R + R)) that compute_ephemeris forms before
///      it holds it to [-1, 1] and takes its arccosine.
PredicateEstimates estimate_elongation_cosines(const PredicateEquinox& equinox,
                                               const PredicateOrbits& el, const PredicateLanes& jd,
                                               const PredicateSuns& sun) noexcept;

}  // namespace ephem

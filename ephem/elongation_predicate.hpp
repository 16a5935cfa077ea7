#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ephem/ephemeris.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// How many bodies elongations_at_least decides at once.
inline constexpr std::size_t PREDICATE_BATCH = 8;

using PredicateLanes = std::array<double, PREDICATE_BATCH>;
using PredicateOrbits = std::array<OrbitElements, PREDICATE_BATCH>;
using PredicateSuns = std::array<Vector3, PREDICATE_BATCH>;
using PredicateDecisions = std::array<bool, PREDICATE_BATCH>;

/// What elongations_at_least did, summed over calls (for benchmarks and the
/// stress program).
struct PredicateWork {
    std::uint64_t lanes = 0;          ///< lanes decided
    std::uint64_t from_elements = 0;  ///< decided from the elements alone
    std::uint64_t certified = 0;      ///< decided by the estimate and its bound
    std::uint64_t exact = 0;          ///< decided by compute_ephemeris
};

/// Whether each body's solar elongation reaches a minimum.
///   el:             orbital elements of each body
///   jd:             Julian Day (TD) of each body's position
///   sun:            geocentric Sun of each lane, exactly
///                   sun_equatorial_rectangular(jd[i], el[i].equinox_jd)
///   min_elongation: degrees
///   work:           when not null, receives the work done
///   returns:        lane i: exactly elongation_at(jd[i], el[i]) >= min_elongation
///                   (false when that elongation is not a number, and for a
///                   minimum that is not a number)
/// Notes:
///   1. Most lanes are decided without the exact elongation: a cheap estimate
///      of its cosine and a proved bound on the estimate's distance from the
///      exact path's own cosine settle the side; the rest, and every lane
///      outside the estimate's domain, are decided by compute_ephemeris. The
///      domain, the bound and the proofs are written out in
///      elongation_predicate.cpp.
///   2. A minimum of 0 or less asks only whether the elongation is a number;
///      inside the domain most orbits answer that from their elements.
///   3. A caller with fewer bodies fills the spare lanes with copies.
PredicateDecisions elongations_at_least(const PredicateOrbits& el, const PredicateLanes& jd,
                                        const PredicateSuns& sun, double min_elongation,
                                        PredicateWork* work = nullptr) noexcept;

/// The estimate behind elongations_at_least, for one lane (for the stress
/// program and the tests).
struct ElongationEstimate {
    bool certified;   ///< inside the domain, the light-time instant proved the exact one
    double cosine;    ///< estimated cosine of the elongation
    double bound;     ///< proved bound on |cosine - the exact path's cosine|
    double distance;  ///< estimated geocentric distance after light-time, AU
};

using PredicateEstimates = std::array<ElongationEstimate, PREDICATE_BATCH>;

/// The estimate of each lane's elongation cosine with its bound.
///   el, jd, sun: as for elongations_at_least
///   returns:     per lane; where certified is false, cosine, bound and
///                distance mean nothing
/// Notes:
///   1. "The exact path's cosine" is the quotient
///      ((R^2 + D^2) - r^2) / (D (R + R)) that compute_ephemeris forms before
///      it holds it to [-1, 1] and takes its arccosine.
PredicateEstimates estimate_elongation_cosines(const PredicateOrbits& el, const PredicateLanes& jd,
                                               const PredicateSuns& sun) noexcept;

}  // namespace ephem

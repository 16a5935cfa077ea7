// What the elongation predicate did, for its tests, its stress program and
// the benchmarks (not part of the installed library).
#pragma once

#include <cstdint>
#include <span>

#include "ephem/elongation_predicate.hpp"

namespace ephem {

/// What elongations_at_least did, summed over calls.
struct PredicateWork {
    std::uint64_t bodies = 0;         ///< bodies decided
    std::uint64_t from_elements = 0;  ///< decided from the elements alone
    std::uint64_t certified = 0;      ///< decided by the estimate and its bound
    std::uint64_t exact = 0;          ///< decided by compute_ephemeris
};

/// elongations_at_least, adding to work what it did.
void elongations_at_least(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                          std::span<const double> jd, std::span<const Vector3> sun,
                          double min_elongation, std::span<bool> keep,
                          PredicateWork& work) noexcept;

}  // namespace ephem

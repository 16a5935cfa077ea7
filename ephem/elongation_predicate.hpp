#pragma once

#include <array>
#include <cstddef>

#include "ephem/ephemeris.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// How many bodies elongations_at_least decides at once.
inline constexpr std::size_t PREDICATE_BATCH = 8;

using PredicateLanes = std::array<double, PREDICATE_BATCH>;
using PredicateOrbits = std::array<OrbitElements, PREDICATE_BATCH>;
using PredicateSuns = std::array<Vector3, PREDICATE_BATCH>;
using PredicateDecisions = std::array<bool, PREDICATE_BATCH>;

/// The equinox whose orbits elongations_at_least decides fast, with what it
/// needs of that equinox, computed once.
class PredicateEquinox {
   public:
    /// equinox_jd: Julian Day of the equinox (any; one that is not a number,
    ///             or so far off that its obliquity is not a number, serves
    ///             none: every orbit then takes the exact path)
    explicit PredicateEquinox(double equinox_jd) noexcept;

    /// The equinox served, Julian Day (not a number when it serves none).
    [[nodiscard]] double jd() const noexcept { return jd_; }
    /// Sine and cosine of the mean obliquity at jd(), the bits
    /// compute_ephemeris forms.
    [[nodiscard]] double sin_obliquity() const noexcept { return sin_obliquity_; }
    [[nodiscard]] double cos_obliquity() const noexcept { return cos_obliquity_; }

   private:
    double jd_;
    double sin_obliquity_;
    double cos_obliquity_;
};

/// Whether each body's solar elongation reaches a minimum.
///   equinox:        the equinox served fast (see note 1)
///   el:             orbital elements of each body
///   jd:             Julian Day (TD) of each body's position
///   sun:            geocentric Sun of each lane, exactly
///                   sun_equatorial_rectangular(jd[i], el[i].equinox_jd)
///   min_elongation: degrees
///   returns:        lane i: exactly elongation_at(jd[i], el[i]) >= min_elongation
///                   (false when that elongation is not a number, and for a
///                   minimum that is not a number)
/// Notes:
///   1. Most lanes are decided without the exact elongation: a cheap estimate
///      of its cosine and a proved bound on the estimate's distance from the
///      exact path's own cosine settle the side; the rest, and every lane
///      outside the estimate's domain, are decided by compute_ephemeris.
///      Orbits referred to another equinox than equinox.jd() are outside it.
///      The domain, the bound and their proof are written out in
///      elongation_predicate.cpp.
///   2. A minimum of 0 or less asks only whether the elongation is a number;
///      inside the domain most orbits answer that from their elements.
///   3. A caller with fewer bodies fills the spare lanes with copies.
PredicateDecisions elongations_at_least(const PredicateEquinox& equinox, const PredicateOrbits& el,
                                        const PredicateLanes& jd, const PredicateSuns& sun,
                                        double min_elongation) noexcept;

}  // namespace ephem

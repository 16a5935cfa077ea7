// The elongation predicate: whether each of many bodies' solar elongation
// reaches a minimum, decided exactly and most of them fast, and the equinox
// it serves.
#pragma once

#include <span>

#include "ephem/ephemeris.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// The equinox whose orbits elongations_at_least decides fast, with what it
/// needs of that equinox, worked out once.
class PredicateEquinox {
   public:
    /// equinox_jd: Julian Day of the equinox (any)
    /// Notes:
    ///   1. An equinox that is not a number, or so far off that the sine and
    ///      cosine of its obliquity are not numbers or their squares do not
    ///      sum to 1 within 2^-52 (the fast path's proof needs that), serves
    ///      none: every orbit then takes the exact path.
    explicit PredicateEquinox(double equinox_jd) noexcept;

    /// The equinox served, Julian Day (not a number when it serves none).
    [[nodiscard]] double jd() const noexcept { return jd_; }

   private:
    friend struct PredicateEquinoxAccess;  // the library's estimate
    double jd_;
    double sin_obliquity_;
    double cos_obliquity_;
};

/// Whether each body's solar elongation reaches a minimum.
///   equinox:        the equinox served fast (see note 1)
///   el:             orbital elements of each body
///   jd:             Julian Day (TD) of each body's position
///   sun:            geocentric Sun of each body, exactly
///                   sun_equatorial_rectangular(jd[i], el[i].equinox_jd)
///   min_elongation: degrees
///   keep:           receives for each body exactly
///                   elongation_at(jd[i], el[i]) >= min_elongation (false when
///                   that elongation is not a number, and for a minimum that
///                   is not a number)
/// Notes:
///   1. Every answer is the exact one. Most bodies are decided without the
///      exact elongation: a cheap estimate of its cosine and a proved bound
///      on the estimate's distance from the exact path's own cosine settle
///      the side; the rest, and every body outside the estimate's domain,
///      are decided by compute_ephemeris. Orbits referred to another equinox
///      than equinox.jd() are outside it. The domain is listed in
///      internal/estimate_domain.hpp, the bound and its proof in
///      internal/elongation_bound.hpp.
///   2. A minimum of 0 or less asks only whether the elongation is a number;
///      inside the domain most orbits answer that from their elements.
///   3. Any number of bodies: body i is el[i], jd[i] and sun[i], its answer
///      keep[i]. As many are decided as the shortest of the four spans holds;
///      keep's further entries are left as they were.
void elongations_at_least(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                          std::span<const double> jd, std::span<const Vector3> sun,
                          double min_elongation, std::span<bool> keep) noexcept;

}  // namespace ephem

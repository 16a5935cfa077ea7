// The elongation predicate decides exactly: the edge cases at their own
// elongations, a double and 1e-12 and 1e-9 degree beside them and at fixed
// minimums, in every batch position whatever the other bodies are; the
// equinoxes it serves and those it refuses; any number of bodies; and a
// rounding direction other than the default.
#include "ephem/elongation_predicate.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ephem/internal/lanes.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/internal/predicate_work.hpp"
#include "ephem/time_arguments.hpp"
#include "tests/ephem/predicate_cases.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

using elkard::cases::EdgeCase;
using elkard::cases::EPOCH_2022;
using elkard::samples::ELEMENTS_EQUINOX;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Bodies as the predicate takes them, with their exact elongations.
struct Bodies {
    std::vector<ephem::OrbitElements> el;
    std::vector<double> jd;
    std::vector<ephem::Vector3> sun;
    std::vector<double> exact;

    void add(const ephem::OrbitElements& orbit, double instant) {
        el.push_back(orbit);
        jd.push_back(instant);
        sun.push_back(ephem::sun_equatorial_rectangular(instant, orbit.equinox_jd));
        exact.push_back(ephem::elongation_at(instant, orbit));
    }
};

// Random orbits of the estimate's domain.
Bodies random_bodies(int count, std::uint64_t seed) {
    Bodies b;
    elkard::samples::Random random{seed};
    for (int k = 0; k < count; ++k) {
        const elkard::samples::OrbitAt o = elkard::samples::random_orbit_in_domain(random);
        b.add(o.el, o.jd);
    }
    return b;
}

// Decides bodies at a minimum and checks every answer against the exact one.
void expect_exact(const ephem::PredicateEquinox& equinox, const Bodies& b, double minimum,
                  ephem::PredicateWork& work, const std::vector<EdgeCase>& cases,
                  std::size_t first_case) {
    std::array<bool, ephem::LANES> keep{};
    ephem::elongations_at_least(equinox, b.el, b.jd, b.sun, minimum, keep, work);
    for (std::size_t i = 0; i < b.el.size(); ++i) {
        ASSERT_EQ(keep[i], b.exact[i] >= minimum)
            << cases[(first_case + i) % cases.size()].what << " at " << minimum << " (elongation "
            << b.exact[i] << ", equinox " << equinox.jd() << " served)";
    }
}

TEST(ElongationsAtLeast, DecideExactlyAtTheEdge) {
    const std::vector<EdgeCase> cases = elkard::cases::edge_cases();
    const ephem::PredicateEquinox j2000(ephem::J2000_JD);
    ephem::PredicateWork work;
    ephem::PredicateWork j2000_work;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // The case in every lane of a batch in turn, the others holding the
        // cases after it.
        for (std::size_t lane = 0; lane < ephem::LANES; ++lane) {
            Bodies b;
            for (std::size_t i = 0; i < ephem::LANES; ++i) {
                const EdgeCase& other = cases[(c + cases.size() + i - lane) % cases.size()];
                b.add(other.el, other.jd);
            }
            const double x = b.exact[lane];
            std::vector<double> minimums = {-1.0,  0.0,   -0.0,  1e-300, 30.0, 90.0,
                                            179.9, 180.0, 181.0, 200.0,  NaN};
            if (!std::isnan(x)) {
                minimums.insert(minimums.end(), {x, std::nextafter(x, INF), std::nextafter(x, -INF),
                                                 x + 1e-12, x - 1e-12, x + 1e-9, x - 1e-9});
            }
            for (const double minimum : minimums) {
                // The catalogue's equinox served fast, and then J2000.0's.
                expect_exact(ELEMENTS_EQUINOX, b, minimum, work, cases, c + cases.size() - lane);
                expect_exact(j2000, b, minimum, j2000_work, cases, c + cases.size() - lane);
            }
        }
    }
    // The edges were decided exactly, much of the rest by the estimate.
    EXPECT_GT(work.exact, 0u);
    EXPECT_GT(work.certified, work.bodies / 4);
    EXPECT_GT(j2000_work.certified, 0u);  // the orbit referred to J2000.0
}

// An equinox so far off that its obliquity overflows makes the exact
// elongation not a number even for an orbit that keeps well clear of the
// Earth (a fuzzer's find: such an orbit must not be kept from its elements
// alone).
TEST(ElongationsAtLeast, AnEquinoxWithoutAnObliquityServesNone) {
    for (const double far : {1e93, -1e93, 1e300, NaN}) {
        const ephem::PredicateEquinox equinox(far);
        EXPECT_TRUE(std::isnan(equinox.jd())) << far;
        const ephem::OrbitElements el{
            2.77, 0.08, 10.6, 73.0, 80.3, far, ephem::time_of_perihelion(EPOCH_2022, 120.0, 2.77)};
        ASSERT_TRUE(std::isnan(ephem::elongation_at(EPOCH_2022, el))) << far;
        const std::array<ephem::OrbitElements, 3> bodies{el, el, el};
        const std::array<double, 3> jd{EPOCH_2022, EPOCH_2022, EPOCH_2022};
        const ephem::Vector3 s = ephem::sun_equatorial_rectangular(EPOCH_2022, far);
        const std::array<ephem::Vector3, 3> sun{s, s, s};
        for (const double minimum : {-1.0, 0.0, 30.0}) {
            std::array<bool, 3> keep{true, true, true};
            ephem::elongations_at_least(equinox, bodies, jd, sun, minimum, keep);
            for (const bool k : keep) EXPECT_FALSE(k) << far << " " << minimum;
        }
    }
}

// The proof's premise on the equinox: the obliquity's sine and cosine square
// to 1 within 2u. Equinoxes of real elements pass; a far one whose sine and
// cosine are numbers is served as long as they pass too.
TEST(PredicateEquinox, ServesTheEquinoxesWhoseObliquityPassesThePremise) {
    for (const double jd : {ephem::J2000_JD, ephem::JANUARY_1_2000_JD, 2433282.5 /* B1950 */,
                            2415020.5, 2488069.5, -1e6, 1e7}) {
        const ephem::Obliquity o = ephem::obliquity_at(jd);
        const long double deviation = static_cast<long double>(o.sin) * o.sin +
                                      static_cast<long double>(o.cos) * o.cos - 1.0L;
        const ephem::PredicateEquinox equinox(jd);
        EXPECT_EQ(std::isnan(equinox.jd()), !(std::fabs(deviation) <= 1.99L * ephem::U))
            << jd << ": deviation " << static_cast<double>(deviation / ephem::U) << "u";
        if (std::fabs(deviation) <= 1.9L * ephem::U) {
            EXPECT_EQ(equinox.jd(), jd);
        }
    }
}

// Any number of bodies: the answers do not depend on how many are asked at
// once or where a body stands among them, and only the shortest span's
// length is decided.
TEST(ElongationsAtLeast, TakeAnyNumberOfBodies) {
    const Bodies all = random_bodies(37, 5);
    for (const double minimum : {0.0, 45.0}) {
        for (std::size_t count = 0; count <= all.el.size(); count += 1 + count / 3) {
            for (const bool before : {false, true}) {
                std::array<bool, 40> keep;
                keep.fill(before);
                ephem::elongations_at_least(ELEMENTS_EQUINOX, std::span(all.el).first(count),
                                            std::span(all.jd).first(count),
                                            std::span(all.sun).first(count), minimum,
                                            std::span(keep).first(count + 2));
                for (std::size_t i = 0; i < count; ++i) {
                    EXPECT_EQ(keep[i], all.exact[i] >= minimum) << i << " of " << count;
                }
                // keep is longer than the other spans: its further entries stay.
                EXPECT_EQ(keep[count], before);
                EXPECT_EQ(keep[count + 1], before);
            }
        }
    }
}

// The proof assumes rounding to nearest; under another rounding direction
// every body is decided by the exact path, under that direction.
TEST(ElongationsAtLeast, DecideExactlyUnderAnotherRoundingDirection) {
    const Bodies b = random_bodies(16, 8);
    const int saved = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    std::vector<double> exact;
    for (std::size_t i = 0; i < b.el.size(); ++i) {
        exact.push_back(ephem::compute_ephemeris(b.el[i], b.jd[i], b.sun[i]).elongation);
    }
    std::array<bool, 16> keep{};
    ephem::PredicateWork work;
    ephem::elongations_at_least(ELEMENTS_EQUINOX, b.el, b.jd, b.sun, 45.0, keep, work);
    std::fesetround(saved);
    for (std::size_t i = 0; i < keep.size(); ++i) EXPECT_EQ(keep[i], exact[i] >= 45.0) << i;
    EXPECT_EQ(work.exact, keep.size());
}

}  // namespace

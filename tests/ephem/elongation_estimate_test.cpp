// The elongation estimate: what it certifies and what it leaves to the exact
// path, case by case with the expectation written beside each; its cosine
// against the exact path's on the edge cases and random orbits; and, each on
// its own, the bounds of the two paths' positions (against positions
// recomputed in long double) and the light-time band.
#include "ephem/internal/elongation_estimate.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephem/angles.hpp"
#include "ephem/internal/elongation_bound.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/kepler.hpp"
#include "tests/ephem/long_double_reference.hpp"
#include "tests/ephem/predicate_cases.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

using elkard::cases::EdgeCase;
using elkard::cases::Expect;
using elkard::samples::ELEMENTS_EQUINOX;

ephem::ElongationEstimate estimate_of(const ephem::PredicateEquinox& equinox, const EdgeCase& c) {
    std::array<ephem::OrbitElements, ephem::LANES> el;
    std::array<double, ephem::LANES> jd;
    std::array<ephem::Vector3, ephem::LANES> sun;
    el.fill(c.el);
    jd.fill(c.jd);
    sun.fill(elkard::cases::sun_of(c));
    return ephem::estimate_lanes(equinox, {el, jd, sun})[0];
}

// c_x, the exact path's own cosine.
double exact_cosine(const ephem::OrbitElements& el, double jd) {
    return elkard::samples::exact_elongation(el, jd,
                                             ephem::sun_equatorial_rectangular(jd, el.equinox_jd))
        .cosine;
}

TEST(ElongationEstimate, CertifiesWhatItProvesAndNothingElse) {
    for (const EdgeCase& c : elkard::cases::edge_cases()) {
        EXPECT_EQ(ephem::in_domain(ELEMENTS_EQUINOX, c.el, elkard::cases::sun_of(c)),
                  c.expect != Expect::outside)
            << c.what;
        const ephem::ElongationEstimate x = estimate_of(ELEMENTS_EQUINOX, c);
        ASSERT_EQ(x.certified, c.expect == Expect::certified) << c.what;
        if (!x.certified) continue;
        EXPECT_LE(std::fabs(x.cosine - exact_cosine(c.el, c.jd)), x.bound)
            << c.what;
        // Useful: the bound grows as a / D, no faster.
        EXPECT_LT(x.bound, 1e-8 + 2e-12 * c.el.semimajor_axis / x.distance) << c.what;
    }
}

// An orbit referred to another equinox is served once its caller sets that
// equinox up, and the catalogue's then is another one.
TEST(ElongationEstimate, ServesTheEquinoxItIsGiven) {
    const std::vector<EdgeCase> cases = elkard::cases::edge_cases();
    const auto other = std::find_if(cases.begin(), cases.end(),
                                    [](const EdgeCase& c) { return c.what == "another equinox"; });
    ASSERT_NE(other, cases.end());
    const ephem::PredicateEquinox own(other->el.equinox_jd);
    const ephem::ElongationEstimate x = estimate_of(own, *other);
    ASSERT_TRUE(x.certified);
    EXPECT_LE(std::fabs(x.cosine - exact_cosine(other->el, other->jd)), x.bound);
    EXPECT_FALSE(estimate_of(own, cases.front()).certified);
}

// Random orbits of the domain, LANES at a time, as the stress program draws
// them, and orbits whose perihelion argument is near the domain's 3600
// degrees, where the exact path's position rounds most.
std::vector<elkard::samples::OrbitAt> sample_orbits(int count) {
    elkard::samples::Random random{23};
    std::vector<elkard::samples::OrbitAt> orbits;
    for (int k = 0; k < count; ++k) {
        elkard::samples::OrbitAt o = elkard::samples::random_orbit_in_domain(random);
        if (k % 2 == 0) {
            o.el.arg_perihelion = (k % 4 == 0 ? 1.0 : -1.0) * random.within(3400.0, 3600.0);
            o.el.inclination = random.within(-3.0, 3.0);
        }
        orbits.push_back(o);
    }
    return orbits;
}

struct Estimates {
    std::vector<ephem::ElongationEstimate> estimates;
    std::vector<ephem::EstimateDetails> details;
};

Estimates estimates_of(const std::vector<elkard::samples::OrbitAt>& orbits) {
    std::vector<ephem::OrbitElements> el;
    std::vector<double> jd;
    std::vector<ephem::Vector3> sun;
    for (const elkard::samples::OrbitAt& o : orbits) {
        el.push_back(o.el);
        jd.push_back(o.jd);
        sun.push_back(ephem::sun_equatorial_rectangular(o.jd, o.el.equinox_jd));
    }
    Estimates e{std::vector<ephem::ElongationEstimate>(orbits.size()),
                std::vector<ephem::EstimateDetails>(orbits.size())};
    ephem::estimate_elongation_cosines(ELEMENTS_EQUINOX, el, jd, sun, e.estimates, e.details);
    return e;
}

// rho_x: the exact path's heliocentric position at its own anomaly (the first
// pass, fields 1-3) against X there in long double.
TEST(Positions, ExactPathIsWithinItsRoundingBound) {
    double worst = 0.0;
    for (const elkard::samples::OrbitAt& o : sample_orbits(40000)) {
        const ephem::OrbitElements& el = o.el;
        const double mean_anomaly =
            (o.jd - el.perihelion_jd) * ephem::mean_motion(el.semimajor_axis);
        if (!(std::fabs(mean_anomaly) <= 1e7)) continue;
        const double anomaly =
            ephem::eccentric_anomaly(mean_anomaly, el.eccentricity) * ephem::DEG_TO_RAD;
        const ephem::EphemerisResult x = ephem::compute_ephemeris(el, o.jd);
        const elkard::reference::Position X = elkard::reference::position_at(el, anomaly);
        const double r =
            el.semimajor_axis *
            (1.0 - el.eccentricity * static_cast<double>(elkard::reference::cos(anomaly)));
        const double bound = ephem::exact_position_rounding(el.semimajor_axis, r,
                                                            el.arg_perihelion * ephem::DEG_TO_RAD);
        const double error = static_cast<double>(
            elkard::reference::distance(X, x.helio_eq_x, x.helio_eq_y, x.helio_eq_z));
        EXPECT_LE(error, bound) << "a " << el.semimajor_axis << " e " << el.eccentricity
                                << " omega " << el.arg_perihelion;
        worst = std::max(worst, error / bound);
    }
    std::printf("exact path's position: largest error %.3f of rho_x\n", worst);
}

// rho_e: the estimate's position at its own anomaly (the second pass)
// against X there in long double.
TEST(Positions, EstimateIsWithinItsRoundingBound) {
    const std::vector<elkard::samples::OrbitAt> orbits = sample_orbits(40000);
    const Estimates estimates = estimates_of(orbits);
    double worst = 0.0;
    std::size_t certified = 0;
    for (std::size_t k = 0; k < orbits.size(); ++k) {
        if (!estimates.estimates[k].certified) continue;
        const ephem::EstimateDetails& x = estimates.details[k];
        ++certified;
        const ephem::OrbitElements& el = orbits[k].el;
        const elkard::reference::Position X = elkard::reference::position_at(el, x.anomaly);
        const double bound = ephem::estimate_position_rounding(el.semimajor_axis, x.radius);
        const double error = static_cast<double>(
            elkard::reference::distance(X, x.position.x, x.position.y, x.position.z));
        EXPECT_LE(error, bound) << "a " << el.semimajor_axis << " e " << el.eccentricity;
        worst = std::max(worst, error / bound);
    }
    std::printf("estimate's position: largest error %.3f of rho_e (%zu estimates)\n", worst,
                certified);
    EXPECT_GT(certified, orbits.size() / 2);
}

// B1: the exact path's first distance (before light-time) lies within the
// band of the estimate's.
TEST(LightTimeBand, HoldsTheExactPathsDistance) {
    std::vector<elkard::samples::OrbitAt> orbits = sample_orbits(20000);
    elkard::samples::Random random{31};
    for (int k = 0; k < 4000; ++k) {
        orbits.push_back(
            elkard::samples::close_approach(random, 2459800.5 + k, 1e-4 * (1 + k % 100), 0.01));
    }
    const Estimates estimates = estimates_of(orbits);
    double worst = 0.0;
    for (std::size_t k = 0; k < orbits.size(); ++k) {
        if (!estimates.estimates[k].certified) continue;
        const ephem::EstimateDetails& x = estimates.details[k];
        const double exact =
            ephem::compute_ephemeris(orbits[k].el, orbits[k].jd).geometric_distance;
        EXPECT_LE(std::fabs(exact - x.light_distance), x.light_band) << k;
        worst = std::max(worst, std::fabs(exact - x.light_distance) / x.light_band);
    }
    std::printf("light-time: largest distance error %.3f of the band\n", worst);
}

// Every certified estimate of random orbits, and of perihelion passages near
// the Earth at e near 0.995, lies within its bound of the exact path's own
// cosine c_x, with no allowance.
TEST(ElongationEstimate, LiesWithinItsBoundOfTheExactPathsCosine) {
    std::vector<elkard::samples::OrbitAt> orbits = sample_orbits(20000);
    elkard::samples::Random random{41};
    for (int k = 0; k < 4000; ++k) {
        orbits.push_back(elkard::samples::perihelion_near_the_earth(random, 2459800.5 + k, 0.01));
    }
    const Estimates estimates = estimates_of(orbits);
    double worst = 0.0;
    for (std::size_t k = 0; k < orbits.size(); ++k) {
        const ephem::ElongationEstimate& x = estimates.estimates[k];
        if (!x.certified) continue;
        const double error = std::fabs(x.cosine - exact_cosine(orbits[k].el, orbits[k].jd));
        EXPECT_LE(error, x.bound) << k;
        worst = std::max(worst, error / x.bound);
    }
    std::printf("estimate: largest error %.3f of its bound\n", worst);
}

// Near a parabola, at perihelion and on either side of it, where Kepler's
// slope 1 - e cos E cancels: 1 - e from 1e-4 down past the point where the
// estimate stops certifying. Whatever it certifies lies within its bound of
// c_x.
TEST(ElongationEstimate, NearParabolicOrbitsLieWithinTheirBounds) {
    std::vector<elkard::samples::OrbitAt> orbits;
    const double axes[] = {0.7, 1.5, 3.0, 40.0};
    const double anomalies[] = {0.0,  1e-9, -1e-9, 1e-6, -1e-6, 1e-3,
                                -1e-3, 0.1,  -0.1,  1.0,  10.0,  -60.0};
    std::vector<double> gaps;  // 1 - e
    for (double gap = 1e-4; gap > 1e-14; gap /= std::sqrt(10.0)) gaps.push_back(gap);
    for (const double gap : gaps) {
        for (const double a : axes) {
            for (const double m : anomalies) {
                const ephem::OrbitElements el = elkard::samples::with_mean_anomaly(
                    a, 1.0 - gap, 12.0, 130.0, 70.0, m, elkard::cases::EPOCH_2022);
                orbits.push_back({el, elkard::cases::EPOCH_2022});
            }
        }
    }
    const Estimates estimates = estimates_of(orbits);
    const std::size_t per_gap = std::size(axes) * std::size(anomalies);
    double worst = 0.0;
    double last_certified_gap = 1.0;
    for (std::size_t k = 0; k < orbits.size(); ++k) {
        const ephem::ElongationEstimate& x = estimates.estimates[k];
        if (!x.certified) continue;
        last_certified_gap = std::min(last_certified_gap, gaps[k / per_gap]);
        const double error = std::fabs(x.cosine - exact_cosine(orbits[k].el, orbits[k].jd));
        EXPECT_LE(error, x.bound) << "1 - e " << gaps[k / per_gap] << " M "
                                  << anomalies[k % std::size(anomalies)];
        worst = std::max(worst, error / x.bound);
    }
    std::size_t certified_first = 0;
    for (std::size_t k = 0; k < per_gap; ++k) certified_first += estimates.estimates[k].certified;
    std::printf("near a parabola: largest error %.3f of the bound; certified down to 1 - e = "
                "%.3g\n",
                worst, last_certified_gap);
    EXPECT_GT(certified_first, per_gap / 2);  // at 1 - e = 1e-4 the estimate still serves
    EXPECT_GT(last_certified_gap, gaps.back());  // and somewhere it stops
}

}  // namespace

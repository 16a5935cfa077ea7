// The Kepler terms of the elongation bound, each on its own against long
// double: the Halley estimate's bound and the steps it takes, and the exact
// path's bisection with its run of roundings and its round trip through
// degrees.
#include "ephem/internal/kepler_lanes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "ephem/angles.hpp"
#include "ephem/internal/elongation_bound.hpp"
#include "ephem/internal/lane_math.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/kepler.hpp"
#include "tests/ephem/long_double_reference.hpp"

namespace {

using elkard::reference::U;
using ephem::LaneArray;
using ephem::LANES;
using ephem::Vec;

// The root of E - e sin E = m in long double, by Newton's method from E.
long double root(long double m, long double e, long double E) {
    for (int i = 0; i < 100; ++i) {
        const long double step = (E - e * std::sin(E) - m) / (1.0L - e * std::cos(E));
        E -= step;
        if (std::fabs(step) < 1e-30L) break;
    }
    return E;
}

// (m, e) pairs where Kepler's equation is hardest: e near 1 at m near 0, m
// near pi, m tiny, a spread of every kind, and orbits nearly parabolic.
struct KeplerCase {
    double m;  // rad, 0 to pi
    double e;
};

std::vector<KeplerCase> kepler_cases() {
    std::vector<KeplerCase> cases;
    const double eccentricities[] = {0.0, 1e-9, 0.1, 0.5, 0.6, 0.9, 0.99, 0.995, 0.999, 0.9999};
    const double anomalies[] = {0.0,  1e-300, 1e-12,     1e-6,
                                1e-3, 0.1,    1.0,       1.5707963267948966,
                                2.0,  3.0,    3.1415926, 3.141592653589793};
    for (const double e : eccentricities) {
        for (const double m : anomalies) cases.push_back({m, e});
    }
    std::mt19937_64 bits(5);
    const auto unit = [&] { return static_cast<double>(bits() >> 11) * 0x1p-53; };
    for (int k = 0; k < 40000; ++k) {
        const double e = k % 2 == 0 ? 0.995 * unit() : 1.0 - std::pow(10.0, -1.0 - 3.0 * unit());
        const double m =
            k % 3 == 0 ? ephem::PI * std::pow(10.0, -12.0 * unit()) : ephem::PI * unit();
        cases.push_back({m, e});
    }
    // Near a parabola, 1 - e from 1e-4 to 1e-13: at perihelion, near it and
    // further on.
    for (int k = 0; k < 8000; ++k) {
        const double e = 1.0 - std::pow(10.0, -4.0 - 9.0 * unit());
        const double spread[] = {0.0, ephem::PI * std::pow(10.0, -14.0 * unit()),
                                 ephem::PI * std::pow(10.0, -4.0 * unit()), ephem::PI * unit()};
        cases.push_back({spread[k % 4], e});
    }
    return cases;
}

TEST(KeplerEstimate, LiesWithinItsBoundOfTheRoot) {
    const std::vector<KeplerCase> cases = kepler_cases();
    long double worst_fraction = 0.0L;
    std::size_t proved = 0;
    for (std::size_t first = 0; first < cases.size(); first += LANES) {
        LaneArray m{}, e{};
        for (std::size_t i = 0; i < LANES; ++i) {
            const KeplerCase& c = cases[std::min(first + i, cases.size() - 1)];
            m[i] = c.m;
            e[i] = c.e;
        }
        const Vec mv = ephem::from_lanes(m), ev = ephem::from_lanes(e);
        Vec sin_m, cos_m;
        ephem::sin_cos(mv, sin_m, cos_m);
        const ephem::KeplerEstimate k = ephem::solve_kepler(
            mv, ephem::splat(1.0), ev, ephem::kepler_start(mv, ev, sin_m, cos_m));
        const ephem::AnomalyBound<Vec> bound =
            ephem::anomaly_bound(k.residual, ev, k.cos_e, 1.0 / (1.0 - ev), ephem::ROUNDED);
        const LaneArray E = ephem::to_lanes(k.anomaly), q = ephem::to_lanes(k.residual),
                        slope = ephem::to_lanes(bound.slope), reach = ephem::to_lanes(bound.reach),
                        sin_e = ephem::to_lanes(k.sin_e), cos_e = ephem::to_lanes(k.cos_e);
        const auto converged = ephem::lanes_of(k.converged);
        for (std::size_t i = 0; i < LANES; ++i) {
            if (!converged[i] || !(slope[i] > 0.0) || !(reach[i] <= ephem::MAX_REACH)) continue;
            ++proved;
            // The sine and cosine carried over the last step, and the
            // residual formed from them, each within its own bound.
            const long double sine = elkard::reference::sin(E[i]);
            EXPECT_LE(std::fabs(sin_e[i] - sine), ephem::CARRIED_SIN_COS_ERROR) << E[i];
            EXPECT_LE(std::fabs(cos_e[i] - elkard::reference::cos(E[i])),
                      ephem::CARRIED_SIN_COS_ERROR)
                << E[i];
            const long double residual = E[i] - e[i] * sine - m[i];
            EXPECT_LE(std::fabs(q[i] - std::fabs(residual)), ephem::RESIDUAL_ERROR) << E[i];
            const long double star = root(m[i], e[i], E[i]);
            const long double error = std::fabs(E[i] - star);
            // The estimate's part of dE, and the reach.
            const long double allowed = (q[i] + ephem::RESIDUAL_ERROR) / slope[i];
            EXPECT_LE(error, allowed) << "m " << m[i] << " e " << e[i];
            EXPECT_LE(error, reach[i]) << "m " << m[i] << " e " << e[i];
            worst_fraction = std::max(worst_fraction, error / allowed);
        }
    }
    std::printf("Kepler estimates: %zu proved, largest error %.3Lf of the bound\n", proved,
                worst_fraction);
    EXPECT_GT(proved, cases.size() * 9 / 10);
}

// How many steps Halley's method takes from kepler_start: the least limit
// at which solve_kepler reports the lane converged (every lane the same
// (m, e), so that none waits for another), or 41 beyond 40. kepler_lanes.hpp
// quotes these.
int steps_taken(double m, double e) {
    const Vec mv = ephem::splat(m), ev = ephem::splat(e);
    Vec sin_m, cos_m;
    ephem::sin_cos(mv, sin_m, cos_m);
    const Vec start = ephem::kepler_start(mv, ev, sin_m, cos_m);
    int steps = 41;
    const auto try_limits = [&]<int... LIMITS>(std::integer_sequence<int, LIMITS...>) {
        const auto converges_within = [&]<int LIMIT>() {
            const ephem::KeplerEstimate k =
                ephem::solve_kepler<LIMIT>(mv, ephem::splat(1.0), ev, start);
            return ephem::lanes_of(k.converged)[0];
        };
        ((steps == 41 && converges_within.template operator()<LIMITS + 1>() ? steps = LIMITS + 1
                                                                           : 0),
         ...);
    };
    try_limits(std::make_integer_sequence<int, 40>{});
    return steps;
}

TEST(KeplerEstimate, StepsTakenFromTheStart) {
    int ordinary = 0;   // e <= 0.995
    int eccentric = 0;  // 1 - e from 1e-4 to 0.1
    std::mt19937_64 bits(11);
    const auto unit = [&] { return static_cast<double>(bits() >> 11) * 0x1p-53; };
    for (int k = 0; k < 200000; ++k) {
        const double m =
            k % 3 == 0 ? ephem::PI * std::pow(10.0, -12.0 * unit()) : ephem::PI * unit();
        if (k % 2 == 0) {
            ordinary = std::max(ordinary, steps_taken(m, 0.995 * unit()));
        } else {
            const double e = 1.0 - std::pow(10.0, -1.0 - 3.0 * unit());
            eccentric = std::max(eccentric, steps_taken(m, e));
        }
    }
    std::printf("Halley steps: at most %d for e <= 0.995, %d for 1 - e >= 1e-4\n", ordinary,
                eccentric);
    EXPECT_LE(ordinary, 6);
    EXPECT_LE(eccentric, 9);
    // Near a parabola, small mean anomalies take more steps than the limit;
    // the lane's convergence flag, which certification requires, says so.
    struct Case {
        double m;
        double one_minus_e;
        int steps;
    };
    const Case cases[] = {{1e-11, 1e-8, 14}, {0.0, 1e-8, 14},  {1e-13, 1e-8, 15},
                          {0.0, 1e-12, 20},  {1e-9, 1e-9, 12}, {1e-3, 1e-8, 5}};
    for (const Case& c : cases) {
        const double e = 1.0 - c.one_minus_e;
        EXPECT_EQ(steps_taken(c.m, e), c.steps) << "m " << c.m << " 1 - e " << c.one_minus_e;
        const Vec mv = ephem::splat(c.m), ev = ephem::splat(e);
        Vec sin_m, cos_m;
        ephem::sin_cos(mv, sin_m, cos_m);
        const Vec start = ephem::kepler_start(mv, ev, sin_m, cos_m);
        const ephem::KeplerEstimate k = ephem::solve_kepler(mv, ephem::splat(1.0), ev, start);
        EXPECT_EQ(ephem::lanes_of(k.converged)[0], c.steps <= ephem::MAX_HALLEY_STEPS)
            << "m " << c.m << " 1 - e " << c.one_minus_e;
    }
}

// The bisection's run of roundings, W: in each binade an iterate is a
// multiple of the binade's ulp, so a step's rounding is that of the step
// size to the ulp; over every run of consecutive steps of the 53 sizes, and
// either way at a tie, the sum stays below 0.991 ulp.
TEST(ExactBisection, RoundingsOfARunOfStepsSumToLessThanAnUlp) {
    const double start_step = 0.7853981633974483;  // pi/4, kepler.cpp's
    long double worst = 0.0L;
    for (int binade = -60; binade <= 1; ++binade) {
        const long double ulp = std::ldexp(1.0L, binade - 52);
        for (int first = 0; first < 53; ++first) {
            long double high = 0.0L, low = 0.0L;
            for (int k = first; k < 53; ++k) {
                const long double steps =
                    std::ldexp(static_cast<long double>(start_step), -k) / ulp;
                const long double part = steps - std::floor(steps);
                // Rounded down the step is shorter by part, up longer by 1 - part.
                high += part < 0.5L ? part : (part > 0.5L ? part - 1.0L : part);
                low += part < 0.5L ? part : part - 1.0L;
                worst = std::max({worst, std::fabs(high), std::fabs(low)});
            }
        }
    }
    std::printf("bisection: a run's roundings sum to at most %.4Lf ulp\n", worst);
    EXPECT_LT(worst, 0.991L);
}

// BISECTION_VALUE_ERROR on its own: a step's E - e sin E, as bisect() in
// kepler.cpp forms it, over the iterates' range and every eccentricity.
TEST(ExactBisection, StepValueIsWithinItsBound) {
    std::mt19937_64 bits(13);
    long double worst = 0.0L;
    for (int k = 0; k < (1 << 20); ++k) {
        const double E = 3.2 * (static_cast<double>(bits() >> 11) * 0x1p-53);
        const double e = k % 2 == 0 ? static_cast<double>(bits() >> 11) * 0x1p-53
                                    : 1.0 - std::ldexp(1.0, -static_cast<int>(bits() % 40));
        const double value = E - e * std::sin(E);
        worst = std::max(worst, std::fabs(value - (E - e * elkard::reference::sin(E))));
    }
    std::printf("bisection step's value: within %.3Lfu\n", worst / U);
    EXPECT_LE(worst, ephem::BISECTION_VALUE_ERROR);
}

// E_x: the bisection, in degrees and back as orbit_point takes it, against
// the root; its bound is BISECTION_VALUE_ERROR over the least slope of the
// interval where the comparisons can err, and the run and round trip.
TEST(ExactBisection, LiesWithinItsBoundOfTheRoot) {
    long double worst_fraction = 0.0L;
    for (const KeplerCase& c : kepler_cases()) {
        const double mean_anomaly_deg = c.m * ephem::RAD_TO_DEG;
        const double E_x = ephem::eccentric_anomaly(mean_anomaly_deg, c.e) * ephem::DEG_TO_RAD;
        // The root is that of the m the bisection sees: M in radians, as
        // kepler.cpp reduces it.
        const double m = ephem::reduce_mean_anomaly(mean_anomaly_deg).m;
        const long double star = root(m, c.e, std::fabs(E_x));
        // The comparisons err within BISECTION_VALUE_ERROR / (1 - e) of the
        // root, and within that over the least slope there when it is the
        // smaller (dE's two forms).
        const long double reach = ephem::BISECTION_VALUE_ERROR / (1.0L - c.e);
        const long double least_slope = 1.0L - c.e * std::cos(star) - c.e * reach;
        const long double over_slope =
            least_slope > 0.0L ? ephem::BISECTION_VALUE_ERROR / least_slope : reach;
        const long double allowed = std::min(over_slope, reach) + ephem::BISECTION_ROUNDING +
                                    ephem::DEGREE_ROUND_TRIP;
        const long double error = std::fabs(std::fabs(static_cast<long double>(E_x)) - star);
        EXPECT_LE(error, allowed) << "m " << c.m << " e " << c.e;
        worst_fraction = std::max(worst_fraction, error / allowed);
    }
    std::printf("bisection: largest error %.3Lf of the bound\n", worst_fraction);
}

// DEGREE_ROUND_TRIP on its own, over the bisection's whole range.
TEST(ExactBisection, RoundTripThroughDegreesIsWithinItsBound) {
    long double worst = 0.0L;
    std::mt19937_64 bits(9);
    for (int k = 0; k < (1 << 20); ++k) {
        const double E = 3.2 * (static_cast<double>(bits() >> 11) * 0x1p-53);
        const double back = E * ephem::RAD_TO_DEG * ephem::DEG_TO_RAD;
        worst = std::max(worst, std::fabs(static_cast<long double>(back) - E));
    }
    std::printf("degrees and back: within %.3Lfu\n", worst / U);
    EXPECT_LE(worst, ephem::DEGREE_ROUND_TRIP);
}

}  // namespace

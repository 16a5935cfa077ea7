// Kepler's equation: a published solution, the equation itself as the check
// over a grid, the reduction of the mean anomaly and non-numeric input.
#include "ephem/kepler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

#include "ephem/angles.hpp"

namespace {

using ephem::eccentric_anomaly;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(EccentricAnomaly, MatchesKnownSolutions) {
    struct Case {
        double mean_anomaly;
        double e;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {5.0, 0.1, 5.554589, 1e-6},  // Meeus, Astronomical Algorithms, example 30.a
        {0.0, 0.0, 0.0, 1e-13},      {0.0, 0.5, 0.0, 1e-13},      {0.0, 0.99, 0.0, 1e-13},
        {180.0, 0.3, 180.0, 1e-12},  {-180.0, 0.3, 180.0, 1e-12}, {540.0, 0.3, 180.0, 1e-12},
        {190.0, 0.0, -170.0, 1e-12},  // e = 0: M itself, reduced to (-180, 180]
        {-30.0, 0.0, -30.0, 1e-12},  {725.0, 0.0, 5.0, 1e-12},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(eccentric_anomaly(c.mean_anomaly, c.e), c.expected, c.tolerance)
            << "M " << c.mean_anomaly << " e " << c.e;
    }
}

TEST(EccentricAnomaly, SolvesKeplersEquation) {
    const double eccentricities[] = {0.0, 0.05, 0.3, 0.7, 0.95, 0.999};
    for (double e : eccentricities) {
        for (double m = -725.0; m <= 725.0; m += 6.25) {
            const double big_e = eccentric_anomaly(m, e);
            const double m_back =
                (big_e * ephem::DEG_TO_RAD - e * std::sin(big_e * ephem::DEG_TO_RAD)) *
                ephem::RAD_TO_DEG;
            EXPECT_NEAR(std::remainder(m_back - m, 360.0), 0.0, 1e-11) << "M " << m << " e " << e;
            EXPECT_LE(std::fabs(big_e), 180.0);
        }
    }
}

// Eccentricities near 1 and small mean anomalies, where the slope 1 - e cos E
// of the equation nearly vanishes at the root and a solver that stops early
// or steps on the wrong side shows: the equation holds in long double to the
// rounding of the last steps, down to 1 - e = 1e-13 at perihelion.
TEST(EccentricAnomaly, SolvesTheHardCasesNearAnEccentricityOfOne) {
    struct Case {
        double mean_anomaly;
        double e;
    };
    const Case cases[] = {
        {-3.6632543152096559, 0.9999847412109375},
        {3.6632543152096559, 0.9999847412109375},
        {1e-3, 0.9999999},
        {-1e-6, 0.999999999},
        {0.25, 0.99999},
        {359.9, 0.9999},
        {-179.999, 0.999999},
        {1e-9, 0.9999847412109375},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Nearly parabolic, 1 - e from 1e-4 to 1e-13, at perihelion and near it.
    const double near_perihelion[] = {0.0,  1e-12, -1e-12, 1e-9, -1e-9,
                                      1e-6, 1e-3,  -0.1,   1.0,  20.0};
    for (double gap = 1e-4; gap > 1e-13; gap /= 10.0) {
        for (const double m : near_perihelion) all.push_back({m, 1.0 - gap});
    }
    long double worst = 0.0L;
    for (const Case& c : all) {
        const double big_e = eccentric_anomaly(c.mean_anomaly, c.e);
        const long double anomaly = static_cast<long double>(big_e * ephem::DEG_TO_RAD);
        const long double m = std::remainder(static_cast<long double>(c.mean_anomaly), 360.0L) *
                              static_cast<long double>(ephem::DEG_TO_RAD);
        const long double residual = anomaly - c.e * std::sin(anomaly) - m;
        // 8u for the step's value, 3u for the last steps and the degrees.
        EXPECT_LT(std::fabs(residual), 11 * 0x1p-53L) << "M " << c.mean_anomaly << " e " << c.e;
        if (m != 0.0L) {
            EXPECT_EQ(big_e < 0.0, m < 0.0L) << "M " << c.mean_anomaly << " e " << c.e;
        }
        worst = std::max(worst, std::fabs(residual) / 0x1p-53L);
    }
    std::printf("near e = 1: largest residual %.2Lfu\n", worst);
}

TEST(EccentricAnomaly, IsOddInTheMeanAnomaly) {
    const double anomalies[] = {1.0, 45.0, 90.0, 135.0, 179.0};
    for (double m : anomalies) {
        EXPECT_NEAR(eccentric_anomaly(-m, 0.5), -eccentric_anomaly(m, 0.5), 1e-12) << m;
    }
}

TEST(EccentricAnomaly, ATieStepsDown) {
    // M = 90 degrees with e = 0 is exactly the start, pi/2: the first step
    // finds M1 = m and goes down, and every later one goes up towards it, so
    // the result ends just below 90 (a tie stepping up would end just above).
    const double big_e = eccentric_anomaly(90.0, 0.0);
    EXPECT_LT(big_e, 90.0);
    EXPECT_GT(big_e, 90.0 - 1e-13);
}

TEST(EccentricAnomaly, WholeTurnsLeaveTheSameResult) {
    // A whole number of turns reduces to 0 or -0, neither of which is negative.
    const double at_zero = eccentric_anomaly(0.0, 0.2);
    EXPECT_EQ(eccentric_anomaly(360.0, 0.2), at_zero);
    EXPECT_EQ(eccentric_anomaly(-360.0, 0.2), at_zero);
    EXPECT_EQ(eccentric_anomaly(720.0, 0.2), at_zero);
}

TEST(EccentricAnomaly, StaysFiniteForNonNumericInput) {
    // Every halving steps down: the result is E's least value, pi * 2^-54 rad
    // = 180 * 2^-54 degree after exactly 53 halvings, with the sign the
    // reduction leaves.
    struct Case {
        double mean_anomaly;
        double e;
        bool positive;
    };
    const Case cases[] = {
        {NaN, 0.3, true},  {-INF, 0.3, true},   {INF, 0.3, false},
        {30.0, NaN, true}, {-30.0, NaN, false},
    };
    for (const Case& c : cases) {
        const double big_e = eccentric_anomaly(c.mean_anomaly, c.e);
        EXPECT_DOUBLE_EQ(std::fabs(big_e), 180.0 * 0x1p-54) << c.mean_anomaly << ' ' << c.e;
        EXPECT_EQ(big_e > 0.0, c.positive) << c.mean_anomaly << ' ' << c.e;
    }
}

TEST(EccentricAnomaly, StaysFiniteBeyondTheTurnCount) {
    // 2^31 turns and more do not fit the turn count: no meaning, but a finite
    // value and no undefined conversion (checked by the sanitizer build).
    const double anomalies[] = {7.8e11, -7.8e11, 1e300, -1e300, std::numeric_limits<double>::max()};
    for (double m : anomalies) {
        EXPECT_TRUE(std::isfinite(eccentric_anomaly(m, 0.3))) << m;
    }
    EXPECT_TRUE(std::isfinite(eccentric_anomaly(100.0, 5.0)));
}

}  // namespace

// Kepler's equation: a published solution, the equation itself as the check
// over a grid, the reduction of the mean anomaly and non-numeric input; the
// batch solver, whose shortcut must give the single solution's bits on hard
// cases in every lane.
#include "ephem/kepler.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "ephem/calendar.hpp"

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

TEST(EccentricAnomaly, IsOddInTheMeanAnomaly) {
    const double anomalies[] = {1.0, 45.0, 90.0, 135.0, 179.0};
    for (double m : anomalies) {
        EXPECT_NEAR(eccentric_anomaly(-m, 0.5), -eccentric_anomaly(m, 0.5), 1e-12) << m;
    }
}

TEST(EccentricAnomaly, WholeTurnsLeaveTheSameResult) {
    // A whole number of turns reduces to 0 or -0, neither of which is negative.
    const double at_zero = eccentric_anomaly(0.0, 0.2);
    EXPECT_EQ(eccentric_anomaly(360.0, 0.2), at_zero);
    EXPECT_EQ(eccentric_anomaly(-360.0, 0.2), at_zero);
    EXPECT_EQ(eccentric_anomaly(720.0, 0.2), at_zero);
}

TEST(EccentricAnomaly, StaysFiniteForNonNumericInput) {
    // Every halving steps down: the result is E's least value, pi * 2^-54 rad,
    // with the sign the reduction leaves.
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
        EXPECT_LT(std::fabs(big_e), 1e-13) << c.mean_anomaly << ' ' << c.e;
        EXPECT_NE(big_e, 0.0);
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

// The batch form must give the single solution's bits in every lane, for
// ordinary and non-numeric input alike, whatever its neighbours hold.
TEST(EccentricAnomalies, EachLaneIsTheSingleSolution) {
    std::vector<std::pair<double, double>> inputs;  // M, e
    for (double e : {0.0, 0.07, 0.3, 0.7, 0.95, 0.999, 1.5, -0.2}) {
        for (double m = -725.0; m <= 725.0; m += 17.375) inputs.emplace_back(m, e);
    }
    for (double m : {NaN, INF, -INF, 0.0, -0.0, 180.0, 360.0, -360.0, 1e300, 4.9e-324}) {
        inputs.emplace_back(m, 0.2);
        inputs.emplace_back(30.0, m);
    }
    for (std::size_t first = 0; first < inputs.size(); first += ephem::KEPLER_BATCH - 1) {
        ephem::KeplerLanes m{};
        ephem::KeplerLanes e{};
        for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
            const auto& input = inputs[(first + lane) % inputs.size()];
            m[lane] = input.first;
            e[lane] = input.second;
        }
        const ephem::KeplerLanes batch = ephem::eccentric_anomalies(m, e);
        for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
            const double single = eccentric_anomaly(m[lane], e[lane]);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[lane]), std::bit_cast<std::uint64_t>(single))
                << "M " << m[lane] << " e " << e[lane] << " lane " << lane;
        }
    }
}

namespace {

using Input = std::pair<double, double>;  // M in degrees, e

constexpr double TINY = std::numeric_limits<double>::denorm_min();

// The mean anomaly reduced to [0, pi] as the solver does it, for 0 <= M < 180
// (no whole turn, no fold).
double reduced(double mean_anomaly_deg) {
    const double m = mean_anomaly_deg * ephem::DEG_TO_RAD;
    return std::fabs(m) / ephem::TWO_PI * 2.0 * ephem::PI;
}

// The midpoints the bisection visits for a reduced anomaly m, step by step as
// the solver takes them.
std::vector<double> midpoints(double m, double e) {
    std::vector<double> visited;
    double ecc = 1.5707963267948966;
    double step = 0.7853981633974483;
    for (int i = 0; i < 53; ++i) {
        visited.push_back(ecc);
        ecc = ecc - e * std::sin(ecc) < m ? ecc + step : ecc - step;
        step = step * 0.5;
    }
    return visited;
}

// Mean anomalies whose reduced value puts the root exactly on a late
// midpoint X of the bisection (m = X - e sin X, as a step computes it) or one
// unit of the last place to either side: the step at X is decided by the
// equality test itself, the hardest case for a shortcut.
std::vector<Input> roots_on_midpoints() {
    std::vector<Input> inputs;
    for (double e : {0.0, 0.1, 0.5, 0.9, 0.99}) {
        for (double base : {0.3, 1.2, 2.9}) {
            const std::vector<double> visited = midpoints(base, e);
            for (std::size_t step : {40u, 46u, 50u, 52u}) {
                const double x = visited[step];
                const double target = x - e * std::sin(x);
                // Search near M for reduced values target and its neighbours.
                const double guess = target * ephem::RAD_TO_DEG;
                for (double offset : {0.0, -1.0, 1.0}) {
                    const double want = offset == 0.0 ? target
                                        : offset < 0 ? std::nextafter(target, 0.0)
                                                     : std::nextafter(target, 4.0);
                    double m = guess;
                    for (int k = 0; k < 4000 && reduced(m) != want; ++k) {
                        m = std::nextafter(m, reduced(m) < want ? 180.0 : 0.0);
                    }
                    if (reduced(m) == want) inputs.emplace_back(m, e);
                }
            }
        }
    }
    return inputs;
}

std::vector<Input> hard_cases() {
    const double huge = std::numeric_limits<double>::max();
    const double eccentricities[] = {0.0,   1e-300, 0.5,     0.9,        0.99,
                                     0.999, 0.9999, 1 - 0x1p-52, 1.0, 1.5,
                                     -0.1,  NaN,    INF,     -INF};
    const double anomalies[] = {0.0,
                                TINY,
                                1e-300,
                                std::nextafter(180.0, 0.0),
                                180.0,
                                90.0,
                                std::nextafter(90.0, 0.0),
                                89.99999999,
                                -huge,
                                huge,
                                NaN,
                                INF,
                                -INF,
                                -0.0,
                                359.9999999999,
                                -179.99999999};
    std::vector<Input> inputs;
    for (double e : eccentricities) {
        for (double m : anomalies) inputs.emplace_back(m, e);
    }
    const std::vector<Input> constructed = roots_on_midpoints();
    inputs.insert(inputs.end(), constructed.begin(), constructed.end());
    return inputs;
}

using Solver = std::function<ephem::KeplerLanes(const ephem::KeplerLanes&,
                                                const ephem::KeplerLanes&)>;

// Every input in every lane position, its neighbours the following inputs.
void expect_single_bits(const std::vector<Input>& inputs, const Solver& solve) {
    for (std::size_t first = 0; first < inputs.size(); ++first) {
        for (std::size_t position = 0; position < ephem::KEPLER_BATCH; ++position) {
            ephem::KeplerLanes m{};
            ephem::KeplerLanes e{};
            for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
                const Input& input =
                    inputs[(first + lane + ephem::KEPLER_BATCH - position) % inputs.size()];
                m[lane] = input.first;
                e[lane] = input.second;
            }
            const ephem::KeplerLanes batch = solve(m, e);
            for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[lane]),
                          std::bit_cast<std::uint64_t>(eccentric_anomaly(m[lane], e[lane])))
                    << "M " << m[lane] << " e " << e[lane] << " lane " << lane;
            }
        }
    }
}

}  // namespace

TEST(EccentricAnomalies, HardCasesInEveryLane) {
    const std::vector<Input> inputs = hard_cases();
    ASSERT_GT(roots_on_midpoints().size(), 100u);  // the construction finds its cases
    expect_single_bits(inputs, [](const ephem::KeplerLanes& m, const ephem::KeplerLanes& e) {
        return ephem::eccentric_anomalies(m, e);
    });
}

// A guess changes the work, never the result: good guesses, wrong ones and
// ones that are not numbers at all.
TEST(EccentricAnomalies, AnyGuessGivesTheSameBits) {
    const std::vector<Input> inputs = hard_cases();
    const std::function<double(double, double)> guesses[] = {
        [](double m, double e) { return eccentric_anomaly(m, e); },
        [](double m, double e) { return eccentric_anomaly(m + 0.01, e); },
        [](double m, double) { return -m; },
        [](double, double) { return NaN; },
        [](double, double) { return -INF; },
        [](double, double) { return 1e300; },
    };
    for (const auto& guess : guesses) {
        expect_single_bits(inputs, [&](const ephem::KeplerLanes& m, const ephem::KeplerLanes& e) {
            ephem::KeplerLanes g;
            for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
                g[lane] = guess(m[lane], e[lane]);
            }
            return ephem::eccentric_anomalies(m, e, g);
        });
    }
}

// The shortcut is taken: ordinary orbits need a handful of sines per
// solution, and only lanes outside the domain take all 53 steps.
TEST(EccentricAnomalies, OrdinaryOrbitsNeedFewSines) {
    ephem::KeplerWork work;
    ephem::KeplerLanes m{};
    ephem::KeplerLanes e{};
    for (int batch = 0; batch < 200; ++batch) {
        for (std::size_t lane = 0; lane < ephem::KEPLER_BATCH; ++lane) {
            m[lane] = -360.0 + 3.7 * (batch * 8 + static_cast<int>(lane));
            e[lane] = 0.003 * (batch % 100) + 0.1 * static_cast<double>(lane % 4);
        }
        ephem::eccentric_anomalies(m, e, work);
    }
    EXPECT_EQ(work.solutions, 1600u);
    EXPECT_EQ(work.plain, 0u);
    EXPECT_LT(static_cast<double>(work.sines) / static_cast<double>(work.solutions), 12.0);

    ephem::KeplerWork outside;
    e.fill(0.3);
    e[2] = 1.5;
    e[5] = NaN;
    m[7] = INF;
    ephem::eccentric_anomalies(m, e, outside);
    EXPECT_EQ(outside.plain, 3u);
    EXPECT_GE(outside.sines, 3u * 53u);
}

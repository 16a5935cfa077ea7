// The error bounds of the lane mathematics and of Kepler's equation, each on
// its own, against long double: the polynomial sine and cosine over the
// whole range the estimate uses, the figures of their derivation, the
// Halley estimate's bound, and the exact path's bisection with its run of
// roundings and its round trip through degrees.
#include "ephem/internal/lane_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "ephem/angles.hpp"
#include "ephem/internal/elongation_bound.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/kepler.hpp"
#include "tests/ephem/long_double_reference.hpp"

namespace {

using elkard::reference::U;
using ephem::LaneArray;
using ephem::LANES;
using ephem::Vec;

// The polynomial sine and cosine of many arguments, LANES at a time.
struct Worst {
    long double error = 0.0L;  // in units of u
    double at = 0.0;
    void add(long double e, double x) {
        if (e > error) {
            error = e;
            at = x;
        }
    }
};

void lane_sin_cos(const std::vector<double>& xs, Worst& sine, Worst& cosine) {
    for (std::size_t first = 0; first < xs.size(); first += LANES) {
        LaneArray in{};
        for (std::size_t i = 0; i < LANES; ++i) in[i] = xs[std::min(first + i, xs.size() - 1)];
        Vec s, c;
        ephem::sin_cos(ephem::from_lanes(in), s, c);
        const LaneArray ss = ephem::to_lanes(s), cc = ephem::to_lanes(c);
        for (std::size_t i = 0; i < LANES; ++i) {
            sine.add(std::fabs(ss[i] - elkard::reference::sin(in[i])) / U, in[i]);
            cosine.add(std::fabs(cc[i] - elkard::reference::cos(in[i])) / U, in[i]);
        }
    }
}

std::vector<double> uniform(double low, double high, int count, unsigned seed) {
    std::mt19937_64 bits(seed);
    std::vector<double> xs;
    for (int k = 0; k < count; ++k) {
        xs.push_back(low + (high - low) * (static_cast<double>(bits() >> 11) * 0x1p-53));
    }
    return xs;
}

TEST(LaneSineCosine, IsWithinItsBoundOverTheWholeRange) {
    // The reduced range itself, every angle of the domain, and the
    // quadrants' edges with their neighbours.
    std::vector<double> xs = uniform(-0.7853981633974484, 0.7853981633974484, 1 << 20, 1);
    const std::vector<double> wide = uniform(-64.0, 64.0, 1 << 20, 2);
    xs.insert(xs.end(), wide.begin(), wide.end());
    for (int k = -81; k <= 81; ++k) {
        double x = k * 0.7853981633974483;
        for (int n = 0; n < 64; ++n) x = std::nextafter(x, -100.0);
        for (int n = 0; n < 129; ++n, x = std::nextafter(x, 100.0)) xs.push_back(x);
    }
    Worst sine, cosine;
    lane_sin_cos(xs, sine, cosine);
    std::printf("lane sine within %.3Lfu (at %.17g), cosine within %.3Lfu (at %.17g); bound %gu\n",
                sine.error, sine.at, cosine.error, cosine.at, ephem::SIN_COS_ERROR / 0x1p-53);
    EXPECT_LE(sine.error * U, ephem::SIN_COS_ERROR) << "at " << sine.at;
    EXPECT_LE(cosine.error * U, ephem::SIN_COS_ERROR) << "at " << cosine.at;
}

// The figures lane_math.hpp adds up for SIN_COS_ERROR, from the coefficients
// themselves: a polynomial with a term too few, or a coefficient gone
// wrong, fails here as well as above.
TEST(LaneSineCosine, DerivationFiguresAddUpBelowTheBound) {
    const long double Y = 0.78539816339744830962L + 0x1p-40L;
    const long double z = Y * Y;
    const auto figures = [&](const auto& c, bool sine) {
        long double tail = 1.0L;  // Y^n / n! of the first term left out
        const int first_left_out = 2 * static_cast<int>(c.size()) + (sine ? 1 : 0);
        for (int i = 1; i <= first_left_out; ++i) tail *= Y / i;
        long double coefficients = 0.0L;
        long double exact = 1.0L;
        for (std::size_t j = 0; j < c.size(); ++j) {
            if (j > 0) {
                const long double n = 2.0L * j + (sine ? 1 : 0);
                exact = -exact / (n * (n - 1));
            }
            coefficients += std::fabs(c[j] - exact) * std::pow(Y, 2 * j + (sine ? 1 : 0));
        }
        // Horner in z: the partial sums' sizes, every step's rounding carried
        // through the powers of z, and z's own rounding through z H'(z).
        std::vector<long double> h(c.size());
        h.back() = std::fabs(c.back());
        for (std::size_t j = c.size() - 1; j-- > 0;) h[j] = h[j + 1] * z + std::fabs(c[j]);
        long double earlier = 0.0L;
        for (std::size_t j = 1; j + 1 < c.size(); ++j) {
            earlier += std::pow(z, j) * (h[j + 1] * z + h[j]);
        }
        long double z_rounding = 0.0L;
        for (std::size_t j = 1; j < c.size(); ++j)
            z_rounding += j * std::fabs(c[j]) * std::pow(z, j);
        const long double last_product = h[1] * z;
        // Sine: times |y| <= Y, the last addition and the product by y u/2
        // each; cosine: the last addition u/2. The reduction: u/2 times
        // |cos y| <= 1 or |sin y| <= sin Y.
        const long double scale = sine ? Y : 1.0L;
        const long double reduction = sine ? 0.5L : 0.5L * std::sin(Y);
        return (tail + coefficients) / U + scale * (0.5L + last_product + earlier + z_rounding) +
               (sine ? 0.5L : 0.0L) + reduction;
    };
    const long double sine = figures(ephem::SINE_TERMS, true);
    const long double cosine = figures(ephem::COSINE_TERMS, false);
    std::printf("derivation: sine %.3Lfu, cosine %.3Lfu\n", sine, cosine);
    EXPECT_LE(sine * U, ephem::SIN_COS_ERROR);
    EXPECT_LE(cosine * U, ephem::SIN_COS_ERROR);
}

// --- Kepler's equation ---------------------------------------------------------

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
// near pi, m tiny, and a spread of every kind.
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
        const long double reach = ephem::BISECTION_VALUE_ERROR / (1.0L - c.e);
        const long double least_slope = 1.0L - c.e * std::cos(star) - c.e * reach;
        const long double allowed = ephem::BISECTION_VALUE_ERROR / least_slope +
                                    ephem::BISECTION_ROUNDING + ephem::DEGREE_ROUND_TRIP;
        const long double error = std::fabs(std::fabs(static_cast<long double>(E_x)) - star);
        EXPECT_LE(error, allowed) << "m " << c.m << " e " << c.e;
        worst_fraction = std::max(worst_fraction, error / allowed);
    }
    std::printf("bisection: largest error %.3Lf of the bound\n", worst_fraction);
}

// DEGREE_ROUND_TRIP on its own, over the bisection's whole range.
TEST(ExactBisection, RoundTripThroughDegreesIsWithinItsBound) {
    long double worst = 0.0L;
    for (const double E : uniform(0.0, 3.2, 1 << 20, 9)) {
        const double back = E * ephem::RAD_TO_DEG * ephem::DEG_TO_RAD;
        worst = std::max(worst, std::fabs(static_cast<long double>(back) - E));
    }
    std::printf("degrees and back: within %.3Lfu\n", worst / U);
    EXPECT_LE(worst, ephem::DEGREE_ROUND_TRIP);
}

}  // namespace

// The lanes' polynomial sine and cosine against long double over the whole
// range the estimate uses, and the figures of their derivation.
#include "ephem/internal/lane_math.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "ephem/internal/lanes.hpp"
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

}  // namespace

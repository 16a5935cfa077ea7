// What the library's proofs assume of the elementary functions the exact
// path calls (ephem/internal/elongation_bound.hpp, "Premises"), one row a
// function and range, against long double references that do not share
// the function's own method: sine and cosine after a reduction by a pi/2 of
// some 120 bits (long_double_reference.hpp), the arc cosine from the
// product (1 - x)(1 + x),
// the arc sine from a quotient, tan through the arc tangent. Run natively
// and in the Windows build under Wine, it prints each row's worst error.
#include "ephem/internal/elementary_functions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ephem/angles.hpp"
#include "tests/ephem/long_double_reference.hpp"

namespace {

using elkard::reference::U;
using elkard::reference::ulp_of;

constexpr double PI_2 = 1.5707963267948966;

long double ref_sin(double x) { return elkard::reference::sin(x); }
long double ref_cos(double x) { return elkard::reference::cos(x); }

long double ref_acos(double x) {
    const long double w = x;
    return std::atan2(std::sqrt((1.0L - w) * (1.0L + w)), w);
}

long double ref_asin(double x) {
    const long double w = x;
    if (std::fabs(w) == 1.0L) return std::copysign(std::atan2(1.0L, 0.0L), w);
    return std::atan(w / std::sqrt((1.0L - w) * (1.0L + w)));
}

enum class Measure {
    absolute,      // |f - ref| in units of u
    ulps,          // |f - ref| in ulps of ref
    ulps_or_tiny,  // |f - ref| in units of the larger of an ulp of ref and 2^-60
    arc_tangent    // |atan(f) - x| in units of u (tan)
};

// How the arguments spread over a row's range: evenly, or evenly in their
// logarithm (for ranges over many binades; low > 0, each drawn with either
// sign when signed).
enum class Spread { even, logarithmic, logarithmic_signed };

struct Row {
    std::string function;
    double low;
    double high;
    Spread spread;
    Measure measure;
    double bound;
    std::function<double(double)> f;
    std::function<long double(double)> ref;
};

double error_of(const Row& row, double x) {
    const double y = row.f(x);
    switch (row.measure) {
        case Measure::absolute:
            return static_cast<double>(std::fabs(y - row.ref(x)) / U);
        case Measure::ulps: {
            const long double r = row.ref(x);
            if (r == 0.0L) return y == 0.0 ? 0.0 : INFINITY;
            return static_cast<double>(std::fabs(y - r) / ulp_of(r));
        }
        case Measure::ulps_or_tiny: {
            const long double r = row.ref(x);
            return static_cast<double>(std::fabs(y - r) / std::fmax(ulp_of(r), 0x1p-60L));
        }
        case Measure::arc_tangent:
            return static_cast<double>(std::fabs(std::atan(static_cast<long double>(y)) - x) / U);
    }
    return INFINITY;
}

// Uniform doubles over the range, the ends and the points where the
// functions turn, cross zero or meet a pole, with their neighbours.
std::vector<double> arguments(const Row& row) {
    std::vector<double> xs;
    std::mt19937_64 bits(20261226);
    for (int k = 0; k < (1 << 17); ++k) {
        const double unit = static_cast<double>(bits() >> 11) * 0x1p-53;
        if (row.spread == Spread::even) {
            xs.push_back(row.low + (row.high - row.low) * unit);
        } else {
            const double x =
                std::exp(std::log(row.low) + unit * (std::log(row.high) - std::log(row.low)));
            xs.push_back(row.spread == Spread::logarithmic_signed && k % 2 == 1 ? -x : x);
        }
    }
    std::vector<double> special = {row.low, row.high, 0.0, 1.0, -1.0};
    if (row.spread == Spread::logarithmic_signed) special.push_back(-row.high);
    for (int k = -44; k <= 44; ++k) special.push_back(k * PI_2);
    for (const double s : special) {
        double x = s;
        for (int k = 0; k < 16; ++k) x = std::nextafter(x, -INFINITY);
        for (int k = 0; k < 33; ++k, x = std::nextafter(x, INFINITY)) xs.push_back(x);
    }
    std::vector<double> inside;
    for (const double x : xs) {
        const double size = row.spread == Spread::logarithmic_signed ? std::fabs(x) : x;
        if (size >= row.low && size <= row.high) inside.push_back(x);
    }
    return inside;
}

std::vector<Row> rows() {
    const auto sin = [](double x) { return std::sin(x); };
    const auto cos = [](double x) { return std::cos(x); };
    const auto square_root = [](double x) { return std::sqrt(x); };
    const auto ref_sqrt = [](double x) { return std::sqrt(static_cast<long double>(x)); };
    const auto ref_atan = [](double x) { return std::atan(static_cast<long double>(x)); };
    return {
        // The bisection's sine on (0, pi) with its slack, the orbit plane's
        // and the coordinates' sines and cosines up to 64 and 70 rad.
        {"sin", 0.0, 3.2, Spread::even, Measure::absolute, 1.0, sin, ref_sin},
        {"sin", -70.0, 70.0, Spread::even, Measure::absolute, 1.0, sin, ref_sin},
        {"cos", -70.0, 70.0, Spread::even, Measure::absolute, 1.0, cos, ref_cos},
        // The thresholds' cosine, from 0 to pi and a margin: one ulp, or
        // 2^-60 where the cosine is that small.
        {"cos", 0.0, 3.2, Spread::even, Measure::ulps_or_tiny, 1.0, cos, ref_cos},
        {"tan", -PI_2, PI_2, Spread::even, Measure::arc_tangent, 1.0, ephem::elementary::tan,
         [](double x) { return static_cast<long double>(x); }},
        // The true anomaly's atan(factor tan(E/2)): the factor
        // sqrt((1 + e) / (1 - e)) reaches 2^27 for e < 1, the tangent of the
        // double nearest pi/2 is 1.6e16, so the argument stays below 2.2e24.
        {"atan", -4.0, 4.0, Spread::even, Measure::ulps, 1.0, ephem::elementary::atan, ref_atan},
        {"atan", -1e6, 1e6, Spread::even, Measure::ulps, 1.0, ephem::elementary::atan, ref_atan},
        {"atan", 0x1p-60, 1e25, Spread::logarithmic_signed, Measure::ulps, 1.0,
         ephem::elementary::atan, ref_atan},
        {"acos", -1.0, 1.0, Spread::even, Measure::ulps, 1.0, ephem::elementary::acos, ref_acos},
        {"asin", -1.0, 1.0, Spread::even, Measure::ulps, 1.0, ephem::elementary::asin, ref_asin},
        // Correctly rounded: half an ulp, and the reference's own 2^-11. The
        // largest argument: the half-angle factor's (1 + e) / (1 - e) below
        // 2^54 (the distances' squares stay below 1.7e7, the axis's 2000);
        // the least: an axis or a distance of any size down to the least
        // double.
        {"sqrt", 0.0, 1e7, Spread::even, Measure::ulps, 0.5 + 0x1p-10, square_root, ref_sqrt},
        {"sqrt", 0x1p-1074, 0x1p55, Spread::logarithmic, Measure::ulps, 0.5 + 0x1p-10, square_root,
         ref_sqrt},
    };
}

void report(const std::string& what, double worst, double at, double bound, const char* unit) {
    std::printf("%-34s worst %.3f %s at %.17g (bound %.2f)\n", what.c_str(), worst, unit, at,
                bound);
}

TEST(ElementaryFunctions, AreWithinWhatTheProofsAssumeOverTheirRanges) {
    for (const Row& row : rows()) {
        double worst = 0.0;
        double at = 0.0;
        for (const double x : arguments(row)) {
            const double error = error_of(row, x);
            if (!(error <= worst)) {
                worst = error;
                at = x;
            }
        }
        const char* unit =
            row.measure == Measure::absolute || row.measure == Measure::arc_tangent ? "u" : "ulp";
        char range[64];
        std::snprintf(range, sizeof range, " on %s[%.6g, %.6g]",
                      row.spread == Spread::logarithmic_signed ? "+-" : "", row.low, row.high);
        const std::string what = row.function + range;
        report(what, worst, at, row.bound, unit);
        EXPECT_LE(worst, row.bound) << what << " at x = " << at;
    }
}

// atan2 on the orbit plane's pairs: both arguments within [-1, 1], of every
// size, signs and zeros included.
TEST(ElementaryFunctions, ArcTangentOfTwoArgumentsIsWithinAnUlp) {
    std::mt19937_64 bits(7);
    const auto pick = [&] {
        const double unit = static_cast<double>(bits() >> 11) * 0x1p-53;
        const double size =
            bits() % 4 == 0 ? std::ldexp(unit, -static_cast<int>(bits() % 60)) : unit;
        return bits() % 2 == 0 ? size : -size;
    };
    double worst = 0.0;
    double at_y = 0.0;
    double at_x = 0.0;
    for (int k = 0; k < (1 << 18); ++k) {
        const double y = k < 16 ? (k & 1 ? 0.0 : -0.0) : pick();
        const double x = k < 16 ? (k & 2 ? 1.0 : -1.0) * (k & 4 ? 0.0 : 0.5) : pick();
        const long double r = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
        const double f = std::atan2(y, x);
        const double error = r == 0.0L ? (f == 0.0 ? 0.0 : INFINITY)
                                       : static_cast<double>(std::fabs(f - r) / ulp_of(r));
        if (!(error <= worst)) {
            worst = error;
            at_y = y;
            at_x = x;
        }
    }
    std::printf("%-34s worst %.3f ulp at (%.17g, %.17g) (bound 1.00)\n",
                "atan2 on [-1, 1] x [-1, 1]", worst, at_y, at_x);
    EXPECT_LE(worst, 1.0) << "at (" << at_y << ", " << at_x << ")";
}

// The decision's own premises at the ends of the arc cosine.
TEST(ElementaryFunctions, ArcCosineEndsGiveTheElongationsEnds) {
    EXPECT_EQ(ephem::elementary::acos(1.0), 0.0);
    EXPECT_EQ(ephem::elementary::acos(-1.0) * ephem::RAD_TO_DEG, 180.0);
    EXPECT_TRUE(std::isnan(ephem::elementary::acos(1.0 + 0x1p-52)));
    EXPECT_TRUE(std::isnan(ephem::elementary::acos(NAN)));
}

}  // namespace

// The angle normalisations and the latitude fold against hand-worked values,
// the ends of their ranges, signed zeros and values that are not numbers.
#include "ephem/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ephem::fold_latitude;
using ephem::normalize_degrees;
using ephem::normalize_hours;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(Normalize, ReducesToOneTurn) {
    struct Case {
        double (*normalize)(double) noexcept;
        double x;
        double expected;
    };
    const Case cases[] = {
        {normalize_degrees, -30.0, 330.0},  {normalize_degrees, 720.0, 0.0},
        {normalize_degrees, 370.5, 10.5},   {normalize_degrees, 359.5, 359.5},
        {normalize_degrees, -1e-20, 360.0},  // the remainder plus 360 rounds to 360
        {normalize_hours, -1.0, 23.0},      {normalize_hours, 25.0, 1.0},
        {normalize_hours, -48.5, 23.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.normalize(c.x), c.expected) << c.x;
    }
}

TEST(Normalize, KeepsNegativeZeroAndPassesNotANumber) {
    // -360 leaves a remainder of -0, which is not negative: the result is a
    // zero, not 360.
    EXPECT_EQ(normalize_degrees(-360.0), 0.0);
    EXPECT_TRUE(std::signbit(normalize_degrees(-360.0)));
    EXPECT_TRUE(std::signbit(normalize_hours(-24.0)));
    EXPECT_TRUE(std::isnan(normalize_degrees(NaN)));
    EXPECT_TRUE(std::isnan(normalize_degrees(INF)));
    EXPECT_TRUE(std::isnan(normalize_hours(-INF)));
}

TEST(FoldLatitude, FoldsOverThePoles) {
    struct Case {
        double x;
        double expected;
    };
    const Case cases[] = {
        {300.0, -60.0}, {100.0, 80.0}, {200.0, -20.0}, {45.0, 45.0},   {270.0, -90.0},
        {90.0, 90.0},   {180.0, 0.0},  {-90.0, -90.0}, {-30.0, -30.0}, {450.0, 90.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fold_latitude(c.x), c.expected) << c.x;
    }
    // A small negative angle goes through 360 and comes back rounded to the
    // spacing of doubles there.
    EXPECT_NEAR(fold_latitude(-1e-13), -1e-13, 6e-14);
    EXPECT_LT(fold_latitude(-1e-13), 0.0);
}

}  // namespace

// Julian Days against published dates and the calendar's own rules; the
// integer part against hand-worked values.
#include "ephem/calendar.hpp"
#include "ephem/time_arguments.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using ephem::int_part;
using ephem::julian_day;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The two constants are written as their values; they must be the days the
// calendar gives.
TEST(JulianDay, GivesTheEpochConstants) {
    EXPECT_EQ(julian_day(2000, 1, 1.5), ephem::J2000_JD);
    EXPECT_EQ(julian_day(2000, 1, 1.0), ephem::JANUARY_1_2000_JD);
}

TEST(JulianDay, MatchesPublishedDates) {
    // Gregorian dates with their Julian Days as tabulated in the standard
    // astronomical references (0h = .5).
    struct Case {
        int year;
        int month;
        double day;
        double jd;
    };
    const Case cases[] = {
        {2000, 1, 1.5, 2451545.0},   {2000, 1, 1.0, 2451544.5},   {1999, 1, 1.0, 2451179.5},
        {1987, 1, 27.0, 2446822.5},  {1987, 6, 19.5, 2446966.0},  {1988, 1, 27.0, 2447187.5},
        {1988, 6, 19.5, 2447332.0},  {1900, 1, 1.0, 2415020.5},   {1600, 1, 1.0, 2305447.5},
        {1600, 12, 31.0, 2305812.5}, {1582, 10, 15.0, 2299160.5}, {1992, 10, 13.0, 2448908.5},
        {2022, 8, 9.0, 2459800.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(julian_day(c.year, c.month, c.day), c.jd)
            << c.year << '-' << c.month << '-' << c.day;
    }
    // Sputnik 1, 1957 October 4.81: a fraction that is not a binary one.
    EXPECT_NEAR(julian_day(1957, 10, 4.81), 2436116.31, 1e-8);
}

TEST(JulianDay, FollowsTheGregorianLeapYearRule) {
    struct Case {
        int year;
        double days_from_feb28_to_mar1;
    };
    const Case cases[] = {
        {2024, 2.0}, {2023, 1.0}, {2000, 2.0}, {1600, 2.0}, {2400, 2.0},
        {1900, 1.0}, {2100, 1.0}, {1700, 1.0}, {1582, 1.0}, {4, 2.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(julian_day(c.year, 3, 1.0) - julian_day(c.year, 2, 28.0),
                  c.days_from_feb28_to_mar1)
            << c.year;
    }
}

TEST(JulianDay, LetsOutOfRangeMonthsAndDaysRunOn) {
    struct Case {
        int year, month;
        double day;
        int same_year, same_month;
        double same_day;
    };
    const Case cases[] = {
        {2023, 13, 5.0, 2024, 1, 5.0},    // month 13 is January of the next year
        {2023, 0, 5.0, 2022, 12, 5.0},    // month 0 is December of the previous year
        {2023, 14, 1.25, 2024, 2, 1.25},  //
        {2024, 2, 30.0, 2024, 3, 1.0},    // February 30 in a leap year
        {2023, 2, 30.0, 2023, 3, 2.0},    // and in a common year
        {2023, 3, 0.0, 2023, 2, 28.0},    // day 0 is the last day of the month before
    };
    for (const Case& c : cases) {
        EXPECT_EQ(julian_day(c.year, c.month, c.day),
                  julian_day(c.same_year, c.same_month, c.same_day))
            << c.year << '-' << c.month << '-' << c.day;
    }
}

TEST(JulianDay, NeverSwitchesToTheJulianCalendar) {
    // On the Julian calendar October 4 and 15 of 1582 were consecutive days.
    EXPECT_EQ(julian_day(1582, 10, 15.0) - julian_day(1582, 10, 4.0), 11.0);
}

TEST(JulianDay, IsDefinedForEveryIntegerInput) {
    // Far outside the calendar's range the integer steps wrap around instead
    // of overflowing (the sanitizer build checks there is no undefined step).
    const int extremes[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
    for (int year : extremes) {
        for (int month : extremes) {
            EXPECT_TRUE(std::isfinite(julian_day(year, month, 1.0))) << year << ' ' << month;
        }
    }
}

TEST(IntPart, TruncatesAndStepsDownBelowZero) {
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        {2.7, 2},
        {2.0, 2},
        {0.0, 0},
        {-0.0, 0},  // -0 is not negative
        {-0.5, -1},
        {-2.5, -3},
        {-2.0, -3},  // a negative whole number gives one less
        {2147483647.9, INT_MAX},
        {-2147483647.5, INT_MIN},  // -2147483648.5 truncated: still in range
        // Outside the int range, and non-numbers: the integer indefinite.
        {2147483648.0, INT_MIN},
        {-2147483648.0, INT_MIN},
        {1e300, INT_MIN},
        {-1e300, INT_MIN},
        {INF, INT_MIN},
        {-INF, INT_MIN},
        {NaN, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int_part(c.x), c.expected) << c.x;
    }
}

}  // namespace

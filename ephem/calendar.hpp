#pragma once

#include <climits>

namespace ephem {

/// Integer part of a number, calendar style.
///   x:       any double
///   returns: x truncated toward zero for x >= 0 (-0 included); (x - 1)
///            truncated toward zero for x < 0
/// Notes:
///   1. Not the floor function: a negative whole number gives one less than
///      itself (-2.0 gives -3).
///   2. The result is a 32-bit int. Not-a-number, the infinities and values
///      whose result would not fit give INT_MIN, the "integer indefinite" an
///      x86-64 conversion produces, without an undefined conversion.
///   3. Why not floor: the library's Julian Days are defined with this
///      integer part, and julian_day keeps them for every input. The two
///      differ only at negative whole numbers, which julian_day meets only
///      before March of the year -99 (in the century years -100, -200, ...
///      and before -4716): there its days run one later than the proleptic
///      Gregorian calendar's, and 28 February and 1 March -99 share a Julian
///      Day. From then on every argument is non-negative or not whole and the
///      result is floor's, so no epoch of real orbital elements is affected;
///      floor would change defined results without mending any date in use.
constexpr int int_part(double x) noexcept {
    if (x >= 0.0) {
        return x < 2147483648.0 ? static_cast<int>(x) : INT_MIN;
    }
    if (x < 0.0) {
        const double shifted = x - 1.0;
        return shifted > -2147483649.0 ? static_cast<int>(shifted) : INT_MIN;
    }
    return INT_MIN;  // not a number
}

namespace detail {

/// 32-bit sum that wraps around instead of overflowing (the calendar's integer
/// steps are only meaningful in range; outside it they must still be defined).
constexpr int wrapping_add(int a, int b) noexcept {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

/// 32-bit difference that wraps around instead of overflowing.
constexpr int wrapping_sub(int a, int b) noexcept {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

}  // namespace detail

/// Julian Day of a date on the Gregorian calendar, 0h TD = .5.
///   year:    astronomical year (0 = 1 BC)
///   month:   1 to 12; other values run on into the neighbouring years
///   day:     day of the month with fraction (1.0 = 0h on the 1st)
///   returns: Julian Day
/// Notes:
///   1. Always Gregorian, also before 1582 October 15; month and day are not
///      checked, so month 13 is January of the next year and February 30 is
///      March 1 or 2.
///   2. The calendar terms are 32-bit integers; years for which
///      365.25 * (year + 4716) leaves the int range give a meaningless but
///      defined result (the integer steps wrap around).
constexpr double julian_day(int year, int month, double day) noexcept {
    using detail::wrapping_add;
    using detail::wrapping_sub;
    if (month < 3) {
        year = wrapping_add(year, -1);
        month = wrapping_add(month, 12);
    }
    const int a = int_part(static_cast<double>(year) / 100.0);
    const int b = wrapping_add(wrapping_sub(2, a), int_part(static_cast<double>(a) * 0.25));
    const int days = wrapping_add(int_part(365.25 * static_cast<double>(wrapping_add(year, 4716))),
                                  int_part(30.6001 * static_cast<double>(wrapping_add(month, 1))));
    return static_cast<double>(days) + day + static_cast<double>(b) - 1524.5;
}

/// Julian Day of 2000 January 1.0 (0h TD), half a day before J2000.0: the
/// equinox of orbital elements dated by whole days, as orbit databases date
/// their elements and their equinox.
inline constexpr double JANUARY_1_2000_JD = julian_day(2000, 1, 1.0);

}  // namespace ephem

#pragma once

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
int int_part(double x) noexcept;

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
double julian_day(int year, int month, double day) noexcept;

/// Julian Day of 2000 January 1.0 (0h TD), half a day before J2000.0: the
/// equinox of orbital elements dated by whole days, as orbit databases date
/// their elements and their equinox: julian_day(2000, 1, 1.0), written as
/// its value so that it stays a constant (tests/ephem/calendar_test.cpp
/// compares the two).
inline constexpr double JANUARY_1_2000_JD = 2451544.5;

}  // namespace ephem

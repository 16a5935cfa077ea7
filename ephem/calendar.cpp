// The Julian Day of a calendar date and the calendar's integer part.
#include "ephem/calendar.hpp"

#include <climits>

namespace ephem {

namespace {

/// 32-bit sum that wraps around instead of overflowing (the calendar's integer
/// steps are only meaningful in range; outside it they must still be defined).
int wrapping_add(int a, int b) noexcept {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}

/// 32-bit difference that wraps around instead of overflowing.
int wrapping_sub(int a, int b) noexcept {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

}  // namespace

int int_part(double x) noexcept {
    if (x >= 0.0) {
        return x < 2147483648.0 ? static_cast<int>(x) : INT_MIN;
    }
    if (x < 0.0) {
        const double shifted = x - 1.0;
        return shifted > -2147483649.0 ? static_cast<int>(shifted) : INT_MIN;
    }
    return INT_MIN;  // not a number
}

double julian_day(int year, int month, double day) noexcept {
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

}  // namespace ephem

// The elementary functions of internal/elementary_functions.hpp on Windows.
// The system's msvcrt.dll would supply tan, atan, acos and asin, and under
// Wine the tests would run Wine's own in their place. These are formed from
// MinGW-w64's long double functions instead, which are linked into the
// program and run the processor's x87 instructions (fptan, fpatan, fsqrt):
// the same everywhere. MinGW-w64's start-up code sets the x87 unit to its
// 64-bit precision (fninit) before main, so each is within 2^-63 relative
// before its one rounding to double, within one ulp after it.
#include <cmath>

#include "ephem/internal/elementary_functions.hpp"

namespace ephem::elementary {

double tan(double x) noexcept { return static_cast<double>(std::tan(static_cast<long double>(x))); }

double atan(double x) noexcept {
    return static_cast<double>(std::atan(static_cast<long double>(x)));
}

// From the half angle: 1 - x and 1 + x lose nothing in 64 bits, so the
// result stays accurate next to x = +-1, where sqrt(1 - x^2) would not.
double acos(double x) noexcept {
    const long double w = x;
    return static_cast<double>(2.0L * std::atan2(std::sqrt(1.0L - w), std::sqrt(1.0L + w)));
}

double asin(double x) noexcept {
    const long double w = x;
    return static_cast<double>(std::atan2(w, std::sqrt((1.0L - w) * (1.0L + w))));
}

}  // namespace ephem::elementary

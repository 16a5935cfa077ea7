// The elementary functions of internal/elementary_functions.hpp on systems
// whose C library is linked as it is: the C library's own.
#include <cmath>

#include "ephem/internal/elementary_functions.hpp"

namespace ephem::elementary {

double tan(double x) noexcept { return std::tan(x); }
double atan(double x) noexcept { return std::atan(x); }
double acos(double x) noexcept { return std::acos(x); }
double asin(double x) noexcept { return std::asin(x); }

}  // namespace ephem::elementary

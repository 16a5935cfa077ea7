// The time arguments of the library's series: Julian centuries, millennia
// and ten millennia from J2000.0.
#include "ephem/time_arguments.hpp"

namespace ephem {

double centuries_since_j2000(double jd) noexcept { return (jd - J2000_JD) / 36525.0; }

double millennia_since_j2000(double jd) noexcept { return (jd - J2000_JD) / 365250.0; }

double ten_millennia_since_j2000(double jd) noexcept { return (jd - J2000_JD) / 3652500.0; }

}  // namespace ephem

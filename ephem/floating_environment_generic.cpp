// The floating-point environment on a processor without a file of its own:
// what the C library reports.
#include <cfenv>

#include "ephem/internal/floating_environment.hpp"

namespace ephem {

// On a processor whose scalar and vector operations share one control
// register (AArch64's FPCR, for one), fegetround reads that register. Its
// flush-to-zero setting has no standard C++ reader, and is not checked
// here: a processor that sets it needs a file of its own.
bool in_proved_environment() noexcept { return std::fegetround() == FE_TONEAREST; }

}  // namespace ephem

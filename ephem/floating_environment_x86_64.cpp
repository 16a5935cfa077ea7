// The floating-point environment on x86-64: the x87 unit's control word and
// the SSE unit's control register, MXCSR.
#include <cfenv>

#include <xmmintrin.h>

#include "ephem/internal/floating_environment.hpp"

namespace ephem {

namespace {

// The bits of MXCSR that change a result: the rounding control (bits 13 and
// 14, both clear for rounding to nearest), flush-to-zero (bit 15) and
// denormals-are-zero (bit 6).
constexpr unsigned MXCSR_ROUNDING_CONTROL = 0x6000;
constexpr unsigned MXCSR_FLUSH_TO_ZERO = 0x8000;
constexpr unsigned MXCSR_DENORMALS_ARE_ZERO = 0x0040;

}  // namespace

// Every double operation of the library, the lanes' included, runs on the
// SSE unit and rounds as MXCSR says. The C library's fegetround reads only
// the x87 control word (glibc, MinGW-w64), which governs the long double
// arithmetic some of the C library's functions use on Windows: both must
// say round to nearest. A program can set one without the other
// (fesetround sets both; _MM_SET_ROUNDING_MODE only MXCSR).
bool in_proved_environment() noexcept {
    const unsigned changes_results =
        MXCSR_ROUNDING_CONTROL | MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO;
    return std::fegetround() == FE_TONEAREST && (_mm_getcsr() & changes_results) == 0;
}

}  // namespace ephem

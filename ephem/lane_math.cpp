// The lanes' sine and cosine by polynomials: the reduction, the two series
// and the quadrant, as lane_math.hpp derives their error.
#include "ephem/internal/lane_math.hpp"

#include <bit>
#include <cstddef>

namespace ephem {

void sin_cos(const Vec& x, Vec& sin, Vec& cos) noexcept {
    const Vec shifted = x * TWO_OVER_PI + ROUNDING_SHIFT;
    const Vec k = shifted - ROUNDING_SHIFT;
    const Vec y = (x - k * PIO2_HIGH) - k * PIO2_LOW;
    const Vec z = y * y;
    Vec s = splat(SINE_TERMS[SIN_TERMS - 1]);
    for (std::size_t t = SIN_TERMS - 1; t-- > 0;) s = s * z + SINE_TERMS[t];
    s = s * y;
    Vec c = splat(COSINE_TERMS[COS_TERMS - 1]);
    for (std::size_t t = COS_TERMS - 1; t-- > 0;) c = c * z + COSINE_TERMS[t];
    // x = k pi/2 + y: the quadrant k mod 4 swaps and negates. Integer
    // operations only, all of them in SSE2 (which has no 64-bit comparison).
    for (std::size_t p = 0; p < PAIRS; ++p) {
        const PairBits quadrant = std::bit_cast<PairBits>(shifted.p[p]);  // low bits: k mod 4
        const PairBits odd = PairBits{} - (quadrant & 1);
        const PairBits sin_sign = ((quadrant >> 1) & 1) << 63;
        const PairBits cos_sign = (((quadrant + 1) >> 1) & 1) << 63;
        const PairBits s_bits = std::bit_cast<PairBits>(s.p[p]);
        const PairBits c_bits = std::bit_cast<PairBits>(c.p[p]);
        sin.p[p] = std::bit_cast<Pair>(((c_bits & odd) | (s_bits & ~odd)) ^ sin_sign);
        cos.p[p] = std::bit_cast<Pair>(((s_bits & odd) | (c_bits & ~odd)) ^ cos_sign);
    }
}

}  // namespace ephem

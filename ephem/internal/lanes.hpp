// Lane vectors: eight doubles worked on at once, with the arithmetic,
// comparisons and selections the elongation estimate uses (not part of the
// installed library).
//
// A Vec holds its eight lanes in four 16-byte vectors of the GCC and Clang
// vector extensions, SSE2 registers on x86-64 (wider generic vectors would
// be split into scalar comparisons). Each operator is IEEE arithmetic lane
// by lane: the same operation on the same doubles gives the same bits as
// scalar code, which the estimate relies on wherever it repeats the exact
// path's operations.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ephem/internal/rounding_model.hpp"

namespace ephem {

/// How many bodies the estimate works on at once.
inline constexpr std::size_t LANES = 8;

using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));  // lanes all ones or zero
using PairBits = std::uint64_t __attribute__((vector_size(16)));
inline constexpr std::size_t PAIRS = LANES / 2;

struct Vec {
    Pair p[PAIRS];
};
struct Mask {
    PairMask p[PAIRS];
};
using LaneArray = std::array<double, LANES>;

static_assert(sizeof(Vec) == sizeof(LaneArray) && sizeof(Mask) == LANES * sizeof(std::int64_t));

// One operation on each pair of lanes.
template <typename Result, typename Operation>
[[gnu::always_inline]] inline Result pairwise(Operation operation) noexcept {
    Result r;
    for (std::size_t k = 0; k < PAIRS; ++k) r.p[k] = operation(k);
    return r;
}

[[gnu::always_inline]] inline Vec splat(double x) noexcept {
    return pairwise<Vec>([x](std::size_t) { return Pair{x, x}; });
}

[[gnu::always_inline]] inline Vec operator+(const Vec& a, const Vec& b) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return a.p[k] + b.p[k]; });
}
[[gnu::always_inline]] inline Vec operator-(const Vec& a, const Vec& b) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return a.p[k] - b.p[k]; });
}
[[gnu::always_inline]] inline Vec operator*(const Vec& a, const Vec& b) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return a.p[k] * b.p[k]; });
}
[[gnu::always_inline]] inline Vec operator/(const Vec& a, const Vec& b) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return a.p[k] / b.p[k]; });
}
[[gnu::always_inline]] inline Vec operator-(const Vec& a) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return -a.p[k]; });
}

// A double on either side stands for that double in every lane.
[[gnu::always_inline]] inline Vec operator+(const Vec& a, double b) noexcept {
    return a + splat(b);
}
[[gnu::always_inline]] inline Vec operator-(const Vec& a, double b) noexcept {
    return a - splat(b);
}
[[gnu::always_inline]] inline Vec operator*(const Vec& a, double b) noexcept {
    return a * splat(b);
}
[[gnu::always_inline]] inline Vec operator/(const Vec& a, double b) noexcept {
    return a / splat(b);
}
[[gnu::always_inline]] inline Vec operator+(double a, const Vec& b) noexcept {
    return splat(a) + b;
}
[[gnu::always_inline]] inline Vec operator-(double a, const Vec& b) noexcept {
    return splat(a) - b;
}
[[gnu::always_inline]] inline Vec operator*(double a, const Vec& b) noexcept {
    return splat(a) * b;
}
[[gnu::always_inline]] inline Vec operator/(double a, const Vec& b) noexcept {
    return splat(a) / b;
}

// Comparisons give a lane all ones where they hold; each is false for
// not-a-number, as the scalar one is.
[[gnu::always_inline]] inline Mask operator<(const Vec& a, const Vec& b) noexcept {
    return pairwise<Mask>([&](std::size_t k) { return a.p[k] < b.p[k]; });
}
[[gnu::always_inline]] inline Mask operator<=(const Vec& a, const Vec& b) noexcept {
    return pairwise<Mask>([&](std::size_t k) { return a.p[k] <= b.p[k]; });
}
[[gnu::always_inline]] inline Mask operator==(const Vec& a, const Vec& b) noexcept {
    return pairwise<Mask>([&](std::size_t k) { return a.p[k] == b.p[k]; });
}
[[gnu::always_inline]] inline Mask operator>(const Vec& a, const Vec& b) noexcept { return b < a; }
[[gnu::always_inline]] inline Mask operator>=(const Vec& a, const Vec& b) noexcept {
    return b <= a;
}
[[gnu::always_inline]] inline Mask operator<(const Vec& a, double b) noexcept {
    return a < splat(b);
}
[[gnu::always_inline]] inline Mask operator<=(const Vec& a, double b) noexcept {
    return a <= splat(b);
}
[[gnu::always_inline]] inline Mask operator>(const Vec& a, double b) noexcept {
    return splat(b) < a;
}
[[gnu::always_inline]] inline Mask operator>=(const Vec& a, double b) noexcept {
    return splat(b) <= a;
}

[[gnu::always_inline]] inline Mask operator&(const Mask& a, const Mask& b) noexcept {
    return pairwise<Mask>([&](std::size_t k) { return a.p[k] & b.p[k]; });
}
[[gnu::always_inline]] inline Mask& operator&=(Mask& a, const Mask& b) noexcept {
    a = a & b;
    return a;
}

// from_lanes, to_lanes and mask_of go lane by lane, not through memcpy: a
// vector copied as bytes must lie in memory, which keeps it (and whatever
// it was copied from) in the stack frame; lane by lane, g++ keeps it in
// registers and reads or writes the array with vector moves.
[[gnu::always_inline]] inline Vec from_lanes(std::span<const double, LANES> lanes) noexcept {
    return pairwise<Vec>([&](std::size_t k) { return Pair{lanes[2 * k], lanes[2 * k + 1]}; });
}

[[gnu::always_inline]] inline LaneArray to_lanes(const Vec& v) noexcept {
    LaneArray lanes;
    for (std::size_t i = 0; i < LANES; ++i) lanes[i] = v.p[i / 2][i % 2];
    return lanes;
}

/// Lane by lane: if_true where condition holds, if_false elsewhere (bits
/// chosen, not computed).
[[gnu::always_inline]] inline Vec select(const Mask& condition, const Vec& if_true,
                                         const Vec& if_false) noexcept {
    return pairwise<Vec>([&](std::size_t k) {
        return std::bit_cast<Pair>((std::bit_cast<PairMask>(if_true.p[k]) & condition.p[k]) |
                                   (std::bit_cast<PairMask>(if_false.p[k]) & ~condition.p[k]));
    });
}

/// |x| in every lane (the sign bit cleared).
[[gnu::always_inline]] inline Vec magnitude(const Vec& x) noexcept {
    return pairwise<Vec>([&](std::size_t k) {
        return std::bit_cast<Pair>(std::bit_cast<PairMask>(x.p[k]) & INT64_MAX);
    });
}

/// The correctly rounded square root of every lane (compiled to vector
/// instructions where errno need not be set).
[[gnu::always_inline]] inline Vec square_root(const Vec& x) noexcept {
    LaneArray lanes = to_lanes(x);
    for (double& lane : lanes) lane = std::sqrt(lane);
    return from_lanes(lanes);
}

[[gnu::always_inline]] inline bool all_of(const Mask& m) noexcept {
    PairMask all = m.p[0];
    for (std::size_t k = 1; k < PAIRS; ++k) all &= m.p[k];
    return (all[0] & all[1]) != 0;
}

[[gnu::always_inline]] inline std::array<bool, LANES> lanes_of(const Mask& m) noexcept {
    std::array<bool, LANES> lanes;
    for (std::size_t i = 0; i < LANES; ++i) lanes[i] = m.p[i / 2][i % 2] != 0;
    return lanes;
}

[[gnu::always_inline]] inline Mask mask_of(const std::array<bool, LANES>& lanes) noexcept {
    const auto all_or_none = [&](std::size_t i) -> std::int64_t { return lanes[i] ? -1 : 0; };
    return pairwise<Mask>(
        [&](std::size_t k) { return PairMask{all_or_none(2 * k), all_or_none(2 * k + 1)}; });
}

/// Lane by lane: the double if_true where condition holds, if_false
/// elsewhere.
[[gnu::always_inline]] inline Vec select(const Mask& condition, double if_true,
                                         double if_false) noexcept {
    return select(condition, splat(if_true), splat(if_false));
}

/// Three lane vectors: a rectangular vector in every lane, AU.
struct Vec3 {
    Vec x, y, z;
};

// --- The same operations on one number ------------------------------------------
//
// So that one template over double and Vec serves the exact path and the
// estimate alike (shared_steps.hpp), and one over long double and Vec the
// tests and the estimate (elongation_bound.hpp).

[[gnu::always_inline]] inline double select(bool condition, double if_true,
                                            double if_false) noexcept {
    return condition ? if_true : if_false;
}
[[gnu::always_inline]] inline double magnitude(double x) noexcept { return std::fabs(x); }
[[gnu::always_inline]] inline long double magnitude(long double x) noexcept {
    return x < 0 ? -x : x;
}
[[gnu::always_inline]] inline double square_root(double x) noexcept { return std::sqrt(x); }

/// The lesser of a and b, lane by lane (b where either is not a number).
[[gnu::always_inline]] inline Vec lesser(const Vec& a, const Vec& b) noexcept {
    return select(a < b, a, b);
}
[[gnu::always_inline]] inline long double lesser(long double a, long double b) noexcept {
    return a < b ? a : b;
}

}  // namespace ephem

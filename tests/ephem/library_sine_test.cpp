// What the elongation predicate's proof assumes of the C library (see
// ephem/elongation_predicate.cpp: the exact bisection's steps, E in (0, pi)):
// its double sine is within 4u = 2^-51 of the true sine there. Checked on
// [-0.5, 3.5], a margin on either side, against the long double sine, whose
// own error (64-bit significand) is some two thousand times smaller, on a
// few million arguments: whatever library a build links, glibc or the
// Windows runtime.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double LOW = -0.5;  // the proof's (0, pi) with a margin
constexpr double HIGH = 3.5;
constexpr long double BOUND = 0x1p-51L;  // 4u, u = 2^-53

struct Worst {
    long double error = 0.0L;
    double at = 0.0;
};

void check(double x, Worst& worst) {
    const long double error =
        std::fabs(static_cast<long double>(std::sin(x)) - std::sin(static_cast<long double>(x)));
    if (error > worst.error) worst = {error, x};
}

TEST(LibrarySine, IsWithinFourUnitsOfTheTrueSineWhereTheElongationProofNeedsIt) {
    static_assert(sizeof(long double) > sizeof(double), "needs a wider long double");
    Worst worst;
    // Arguments with every bit of the significand in use: a fixed sequence
    // of 2^21 uniform doubles over the range (mt19937_64's output is the
    // same everywhere).
    std::mt19937_64 bits(20260101);
    constexpr int COUNT = 1 << 21;
    for (int k = 0; k < COUNT; ++k) {
        const double unit = static_cast<double>(bits() >> 11) * 0x1p-53;  // [0, 1)
        check(LOW + (HIGH - LOW) * unit, worst);
    }
    // The ends of the range, and the points where the sine turns or crosses
    // zero, with their neighbours.
    const double special[] = {LOW, HIGH, 0.0, 1.5707963267948966, 3.141592653589793};
    for (const double s : special) {
        double x = s;
        for (int k = 0; k < 64; ++k) x = std::nextafter(x, -10.0);
        for (int k = 0; k < 129; ++k, x = std::nextafter(x, 10.0)) check(x, worst);
    }
    EXPECT_LE(worst.error, BOUND) << "at x = " << worst.at << " the sine is off by "
                                  << static_cast<double>(worst.error / 0x1p-53L) << "u";
}

}  // namespace

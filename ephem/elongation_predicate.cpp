#include "ephem/elongation_predicate.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ephem/angles.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/kepler.hpp"

// --- What is estimated, and why the bound holds ------------------------------
//
// compute_ephemeris (the exact path) forms the elongation as
// acos(clamp(c_x)) * RAD_TO_DEG with c_x = ((R^2 + D^2) - r^2) / (D (R + R)):
// R the Sun's distance, D the body's geocentric distance and r its radius
// vector, all after one light-time step. The decision depends on c_x alone,
// and falls monotonically with it. The estimate below computes a cosine c_e
// and a bound B with |c_e - c_x| <= B, and decides only where [c_e - B,
// c_e + B] lies wholly on one side of the threshold; every other lane, and
// every lane outside the domain, goes to compute_ephemeris itself.
//
// Domain (anything else: exact path). All inputs finite; equinox_jd that
// of the caller's PredicateEquinox (whose obliquity all lanes share, and
// whose sine and cosine are numbers);
// 0.3 <= a <= 2000 AU; 0 <= e <= 0.995; |i|, |omega|, |Omega| <= 3600 degrees; jd within 1900-2100;
// both mean anomalies of at most 1e7 degrees, reduced into [0, pi]; each
// Kepler estimate with a proved slope (below); the light-time instant proved
// equal to the exact path's (below); a bound on the position below D / 16.
// Outside it the exact path gives finite but meaningless values for some
// inputs (e = 1, a < 0, huge angles) and not-a-number for others; both are
// decided as they always were.
//
// Rounding model. Every operation below, in both paths, rounds once to
// double: the library is built with -ffp-contract=off (a fused
// multiply-add would round a * b + c once, change the exact path's bits and
// break the same-operations-same-bits steps), and with no fast-math.
//
// Reference point. Let u = 2^-53. The mean anomalies, their reduction
// (reduce_mean_anomaly in kepler.cpp), the node, inclination and perihelion argument in
// radians, the obliquity's sine and cosine and the Sun S are the exact path's
// own doubles, formed by the same operations. Write E* for the true root of
// E - e sin E = m for the reduced m (with its flip), and
//     X(E) = a (cos E - e) P + a sqrt(1 - e^2) sin E Q,
// P and Q the perihelion and semi-latus directions built in real arithmetic
// from those doubles. The exact path's x = r a_x sin(A_x + omega + v) is
// algebraically the x of X(E) (a_x sin(A_x + t) = f cos t + p sin t, and
// r cos v = a (cos E - e), r sin v = a sqrt(1 - e^2) sin E). Since the
// obliquity's sine and cosine are doubles, P and Q are unit and orthogonal
// only to within 4u, so |X(E)| = r to within 8ua.
//
// Kepler (both paths). g(E) = E - e sin E, g' = 1 - e cos E >= 1 - e > 0.
//   Estimate E_e (Halley's method with the polynomial sine and cosine below,
//   carried to E_e within 38u of the true ones): the residual
//   q = fl(fl(E_e - fl(e s)) - m) is within 44u + u|q| of g(E_e) - m, so E*
//   lies within d0 = (|q| + 45u) / (1 - e) of E_e, the slope there is at
//   least g_low = fl(1 - e c) - e (38u + d0 + 16u / (1 - e)) - 4u, and
//   |E_e - E*| <= dE_e = (|q| + 45u) / g_low.
//   Exact path: each bisection step (bisect in kepler.cpp) computes
//   fl(E - fl(e sin~ E)). Its iterates stay in (0, pi): they start at pi/2
//   and the steps pi/4, pi/8, ... add up to less than pi/2. There the
//   library's sine is within 4u of the true one (glibc's is within an ulp;
//   tests/ephem/library_sine_test.cpp checks [-0.5, 3.5] for whichever C
//   library a build links), so the step's value is within
//     4u (the sine, times e <= 1) + u (the product, below 1)
//     + 2u (the difference, below 4) = 7u < 8u
//   of g(E): every step moves toward the roots of g = m -+ 8u, and the
//   bisection stops within 8u / g_low + 3.2u (its last steps) of E*; the
//   round trip through degrees adds 10u: dE_x = 9u / g_low + 14u.
//   |dX/dE| <= 1.01 a, so either error moves the point by <= 1.5 a dE.
//
// Roundings at a fixed E (vector norms; the sum of three coordinates):
//   exact path: r = a (1 - e cos E) within 6ua; f, g, h, p, q, r of the orbit
//     plane within 8u; a_x within 2u relative, A_x within 8u; the sums
//     A_x + omega and + v within u (|omega| + 2 pi); v within 16u (tan, atan,
//     the half-angle factor); sin within 2u; two products 2u. Per coordinate
//     6ua + r u (52 + 2 |omega|), so ROUND_X = u (18 a + r (156 + 6 |omega|)),
//     and r within 14ua of |X(E)| (6ua, and 8ua of the frame).
//   estimate: sines and cosines within 32u (38u at the Kepler estimate); the
//     orbit-plane vectors P, Q within 200u per coordinate (f, ..., s within
//     82u); a (cos E - e), b sin E within 43ua; per coordinate
//     2a 200u + a 200u + 2 (43ua) + 9ua < 700ua, so ROUND_E = 2100 ua.
//   D = |S + X| (both paths) within 4uD of the rounded vector's true length.
//
// Light-time. Both paths take t = fl(jd - fl(D1 LIGHT_DAYS_PER_AU)), and jd -
// t lies on a grid of 2^-31 day, so the two D1 can give different instants.
// With B1 = 4 (1.5 a (dE_e + dE_x) + ROUND_E + ROUND_X + 8uD1) + 2uD1 the
// exact D1 lies in [fl(D1 - B1), fl(D1 + B1)]; rounding is monotone, so if
// both ends give the estimate's t, so does the exact D1. Otherwise: exact path.
//
// Cosine. With e_X = 1.5 a (dE_e + dE_x) + ROUND_E + ROUND_X + 8uD bounding
// both |X_e - X_x| and |D_e - D_x|, D- = D - e_X, D+ = D + e_X, r+ = r +
// e_X + 64ua:
//   c_e = S . (S + X_e) / (R D) is a smooth function of the point with
//     gradient at most 1/D: it is within (1.5 a (dE_e + dE_x) + ROUND_E + 4uD)
//     / D- + 12u of c*, the true cosine at X(E*) (the exact path's motion
//     along the orbit, dE_x, counted here too).
//   c_x is the law of cosines over the exact path's R, D, r, whose errors
//     against the true triangle at X(E_x) are 1.5uR, ROUND_X + 4uD and 14ua.
//     Its partial derivatives are (D^2 + r^2 - R^2) / (2 R D^2), -r / (R D)
//     and (R^2 + r^2 - D^2) / (2 R^2 D); over the box of the exact values
//     and the estimate's (D within e_X, r within e_r = e_X + 64ua) they are
//     at most K_D = (|D^2 + r^2 - R^2| + s) / (2 R D-^2), r+ / (R D-) and
//     K_R = (|R^2 + r^2 - D^2| + s) / (2 R^2 D-), s = 3 (D+ e_X + r+ e_r) +
//     4u (R^2 + D+^2 + r+^2). (At a close approach D^2 + r^2 - R^2 is of the
//     order of D, not 1: the law of cosines is only as ill-conditioned as
//     the triangle.) Its own roundings, the cancellation of (R^2 + D^2) - r^2,
//     add 3u (R^2 + D+^2 + r+^2) / (2 R D-) + 3u.
//   B = SAFETY * (sum of these), SAFETY = 4.
//
// Threshold. For 0 < min <= 180: with libm's cos and acos within an ulp,
// c_x < cos((min + 1e-9) DEG_TO_RAD) less two ulps gives an elongation
// >= min + 1e-9 less 180 * 8u > min (and below -1 the clamp gives 180, which
// reaches every min up to 180); c_x > cos((min - 1e-9) DEG_TO_RAD) plus two
// ulps gives one < min. Comparisons of fl(c_e + B) and fl(c_e - B) are
// strict: fl(x) < c implies x < c.
//
// Without a minimum (min <= 0) only "is c_x a number" matters: inside the
// domain it is unless D_x = 0. A perihelion distance above 1.001 R or an
// aphelion distance below 0.999 R keeps the body far from the Earth (the
// position errors above are below 1e-9 relative), so most orbits are decided
// from their elements; the others need D- > 0, which the domain ensures.

namespace ephem {

namespace {

constexpr std::size_t N = PREDICATE_BATCH;
constexpr double U = 0x1p-53;
constexpr double SAFETY = 4.0;

// Domain of the estimate.
constexpr double MIN_AXIS = 0.3;     // AU
constexpr double MAX_AXIS = 2000.0;  // AU
constexpr double MAX_ECCENTRICITY = 0.995;
constexpr double MAX_ANGLE_DEG = 3600.0;
constexpr double MAX_MEAN_ANOMALY_DEG = 1e7;
constexpr double FIRST_JD = 2415020.5;  // 1900 January 0.0
constexpr double LAST_JD = 2488069.5;   // 2100 December 31.0

// Decisions nearer than this to the threshold are left to the exact path.
constexpr double THRESHOLD_MARGIN_DEG = 1e-9;

// --- Eight lanes in four two-lane vectors ------------------------------------
//
// GCC and Clang vector extensions of 16 bytes, SSE2 registers on x86-64 (the
// compilers split wider generic vectors into scalar comparisons). The
// arithmetic is IEEE arithmetic lane by lane.
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));  // all ones or zero
using PairBits = std::uint64_t __attribute__((vector_size(16)));
constexpr std::size_t PAIRS = N / 2;
static_assert(N == 8);

struct Vec {
    Pair p[PAIRS];
};
struct Mask {
    PairMask p[PAIRS];
};
using Lanes = std::array<double, N>;

#define ELKARD_PAIRWISE(result, expression)                        \
    result r;                                                      \
    for (std::size_t k = 0; k < PAIRS; ++k) r.p[k] = (expression); \
    return r

#define ELKARD_VEC_OPERATOR(op)                                                                    \
    [[maybe_unused, gnu::always_inline]] inline Vec operator op(const Vec& a,                      \
                                                                const Vec& b) noexcept {           \
        ELKARD_PAIRWISE(Vec, a.p[k] op b.p[k]);                                                    \
    }                                                                                              \
    [[maybe_unused, gnu::always_inline]] inline Vec operator op(const Vec& a, double b) noexcept { \
        ELKARD_PAIRWISE(Vec, a.p[k] op b);                                                         \
    }                                                                                              \
    [[maybe_unused, gnu::always_inline]] inline Vec operator op(double a, const Vec& b) noexcept { \
        ELKARD_PAIRWISE(Vec, a op b.p[k]);                                                         \
    }
ELKARD_VEC_OPERATOR(+)
ELKARD_VEC_OPERATOR(-)
ELKARD_VEC_OPERATOR(*)
ELKARD_VEC_OPERATOR(/)
#undef ELKARD_VEC_OPERATOR

#define ELKARD_VEC_COMPARISON(op)                                                         \
    [[maybe_unused, gnu::always_inline]] inline Mask operator op(const Vec& a,            \
                                                                 const Vec& b) noexcept { \
        ELKARD_PAIRWISE(Mask, a.p[k] op b.p[k]);                                          \
    }                                                                                     \
    [[maybe_unused, gnu::always_inline]] inline Mask operator op(const Vec& a,            \
                                                                 double b) noexcept {     \
        ELKARD_PAIRWISE(Mask, a.p[k] op b);                                               \
    }
ELKARD_VEC_COMPARISON(<)
ELKARD_VEC_COMPARISON(<=)
ELKARD_VEC_COMPARISON(>)
ELKARD_VEC_COMPARISON(>=)
ELKARD_VEC_COMPARISON(==)
#undef ELKARD_VEC_COMPARISON

[[gnu::always_inline]] inline Vec operator-(const Vec& a) noexcept {
    ELKARD_PAIRWISE(Vec, -a.p[k]);
}
[[gnu::always_inline]] inline Mask operator&(const Mask& a, const Mask& b) noexcept {
    ELKARD_PAIRWISE(Mask, a.p[k] & b.p[k]);
}
[[gnu::always_inline]] inline Mask& operator&=(Mask& a, const Mask& b) noexcept {
    a = a & b;
    return a;
}
#undef ELKARD_PAIRWISE

[[gnu::always_inline]] inline Vec splat(double x) noexcept {
    Vec v;
    for (Pair& pair : v.p) pair = Pair{x, x};
    return v;
}

[[gnu::always_inline]] inline Vec from_lanes(const Lanes& lanes) noexcept {
    Vec v;
    std::memcpy(&v, lanes.data(), sizeof v);
    return v;
}

[[gnu::always_inline]] inline Lanes to_lanes(const Vec& v) noexcept {
    Lanes lanes;
    std::memcpy(lanes.data(), &v, sizeof lanes);
    return lanes;
}

[[gnu::always_inline]] inline Vec select(const Mask& condition, const Vec& if_true,
                                         const Vec& if_false) noexcept {
    Vec r;
    for (std::size_t k = 0; k < PAIRS; ++k) {
        r.p[k] = std::bit_cast<Pair>((std::bit_cast<PairMask>(if_true.p[k]) & condition.p[k]) |
                                     (std::bit_cast<PairMask>(if_false.p[k]) & ~condition.p[k]));
    }
    return r;
}

[[gnu::always_inline]] inline Vec magnitude(const Vec& x) noexcept {
    Vec r;
    for (std::size_t k = 0; k < PAIRS; ++k) {
        r.p[k] = std::bit_cast<Pair>(std::bit_cast<PairMask>(x.p[k]) & INT64_MAX);
    }
    return r;
}

[[gnu::always_inline]] inline Vec square_root(const Vec& x) noexcept {
    Lanes lanes = to_lanes(x);
    for (double& lane : lanes) lane = std::sqrt(lane);
    return from_lanes(lanes);
}

[[gnu::always_inline]] inline bool all_of(const Mask& m) noexcept {
    PairMask all = m.p[0] & m.p[1] & m.p[2] & m.p[3];
    return (all[0] & all[1]) != 0;
}

[[gnu::always_inline]] inline std::array<bool, N> lanes_of(const Mask& m) noexcept {
    std::array<bool, N> lanes;
    for (std::size_t i = 0; i < N; ++i) lanes[i] = m.p[i / 2][i % 2] != 0;
    return lanes;
}

// --- Sine and cosine by polynomials ------------------------------------------
//
// For |x| <= 128: k = x * 2/pi rounded to an integer (|k| <= 82), y = (x -
// k PIO2_HIGH) - k PIO2_LOW with PIO2_HIGH of 33 bits, so that k PIO2_HIGH
// and the first difference are exact; |y| <= pi/4 + 2^-40 within 0.6u.
// Taylor polynomials to y^15 (sine) and y^16 (cosine): the terms left out
// are below 0.5u; Horner's scheme errs by at most 2 n u sum|c_k||y|^k
// (n <= 10 steps): 17u for the sine, 26u for the cosine. Hence within 32u.
constexpr double TWO_OVER_PI = 0.63661977236758134308;
constexpr double PIO2_HIGH = 1.57079632673412561417e+00;  // 0x3FF921FB54400000
constexpr double PIO2_LOW = 6.07710050650619224932e-11;   // pi/2 - PIO2_HIGH
// 1.5 * 2^52: x * 2/pi + ROUNDING_SHIFT is x * 2/pi rounded to an integer k,
// held in the low bits of the significand as 2^51 + k.
constexpr double ROUNDING_SHIFT = 6755399441055744.0;

constexpr int SIN_TERMS = 8;  // y .. y^15
constexpr int COS_TERMS = 9;  // 1 .. y^16
template <int TERMS>
constexpr std::array<double, TERMS> taylor_terms(bool sine) {
    std::array<double, TERMS> c{};
    c[0] = 1.0;
    for (std::size_t k = 1; k < c.size(); ++k) {
        const double n = 2.0 * static_cast<double>(k) + (sine ? 1.0 : 0.0);
        c[k] = -c[k - 1] / (n * (n - 1.0));
    }
    return c;
}
constexpr std::array<double, SIN_TERMS> SINE = taylor_terms<SIN_TERMS>(true);
constexpr std::array<double, COS_TERMS> COSINE = taylor_terms<COS_TERMS>(false);

[[gnu::always_inline]] inline void sin_cos(const Vec& x, Vec& sin, Vec& cos) noexcept {
    const Vec shifted = x * TWO_OVER_PI + ROUNDING_SHIFT;
    const Vec k = shifted - ROUNDING_SHIFT;
    const Vec y = (x - k * PIO2_HIGH) - k * PIO2_LOW;
    const Vec y2 = y * y;
    Vec s = splat(SINE[SIN_TERMS - 1]);
    for (int t = SIN_TERMS - 2; t >= 0; --t) s = s * y2 + SINE[static_cast<std::size_t>(t)];
    s = s * y;
    Vec c = splat(COSINE[COS_TERMS - 1]);
    for (int t = COS_TERMS - 2; t >= 0; --t) c = c * y2 + COSINE[static_cast<std::size_t>(t)];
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

// --- Kepler's equation -------------------------------------------------------

constexpr int MAX_HALLEY_STEPS = 12;
// A Halley step this small leaves an error of the order of its cube: the
// estimate stops there, and the residual below tells what is left.
constexpr double HALLEY_CONVERGED = 0x1p-20;
// The sine and cosine at the estimate: the polynomial ones (32u) at the last
// iterate, carried over the last step d (|d| < 2^-20, exact or within u|d|)
// by sin(x - d) = sin x cos d - cos x sin d with cos d = 1 - d^2/2 and
// sin d = d - d^3/6 (terms left out below 2^-84), which adds 6u.
constexpr double ESTIMATE_SIN_COS_ERROR = 38 * U;

struct KeplerEstimate {
    Vec anomaly;  // the estimated eccentric anomaly for m, rad, 0 to pi
    Vec sin_e;    // its sine times flip
    Vec cos_e;
    Vec error;      // dE_e + dE_x, rad
    Vec inv_slope;  // 1 / (the slope bound), about dE/dM
    Mask proved;    // converged, with a positive slope bound
};

// Into [0, pi]; not-a-number gives 0.
[[gnu::always_inline]] inline Vec clamp_anomaly(Vec x) noexcept {
    return select(x > 0.0, select(x < PI, x, splat(PI)), splat(0.0));
}

// A start within about e^4 of the root for small e (the series of E in e to
// the third power), m + 0.85 e otherwise; sin_m and cos_m of m.
[[gnu::always_inline]] inline Vec kepler_start(Vec m, Vec e, Vec sin_m, Vec cos_m) noexcept {
    const Vec sin_2m = 2.0 * sin_m * cos_m;
    const Vec sin_3m = sin_m * (3.0 - 4.0 * sin_m * sin_m);
    const Vec series =
        m + e * sin_m + (0.5 * e * e) * sin_2m + (0.125 * e * e * e) * (3.0 * sin_3m - sin_m);
    return select(e < 0.6, series, m + 0.85 * e);
}

// m in [0, pi], 0 <= e <= MAX_ECCENTRICITY, inv_one_minus_e = 1 / (1 - e); start
// anywhere. (Quantities of the bound are formed with reciprocals: their own
// roundings, a few u relative, are far inside the factor SAFETY.)
[[gnu::always_inline]] inline KeplerEstimate solve_kepler(Vec m, Vec flip, Vec e,
                                                          Vec inv_one_minus_e, Vec start) noexcept {
    Vec anomaly = clamp_anomaly(start);
    Vec s;
    Vec c;
    Vec step;
    for (int i = 0; i < MAX_HALLEY_STEPS; ++i) {
        sin_cos(anomaly, s, c);
        const Vec f = anomaly - e * s - m;
        const Vec f1 = 1.0 - e * c;
        const Vec f2 = e * s;
        const Vec next = clamp_anomaly(anomaly - 2.0 * f * f1 / (2.0 * f1 * f1 - f * f2));
        step = anomaly - next;
        anomaly = next;
        if (all_of(magnitude(step) < HALLEY_CONVERGED)) break;
    }
    const Mask converged = magnitude(step) < HALLEY_CONVERGED;
    const Vec step2 = step * step;
    const Vec cos_step = 1.0 - 0.5 * step2;
    const Vec sin_step = step - step * step2 * (1.0 / 6.0);
    const Vec sin_e = s * cos_step - c * sin_step;
    const Vec cos_e = c * cos_step + s * sin_step;

    const Vec residual = magnitude((anomaly - e * sin_e) - m);
    const Vec to_root = (residual + 45 * U) * inv_one_minus_e;
    const Vec slope = (1.0 - e * cos_e) -
                      e * (ESTIMATE_SIN_COS_ERROR + to_root + 16 * U * inv_one_minus_e) - 4 * U;
    const Vec inv_slope = 1.0 / slope;
    const Vec error = (residual + 54 * U) * inv_slope + 14 * U;  // dE_e + dE_x
    return {anomaly, flip * sin_e, cos_e,
            error,   inv_slope,    converged & (slope > 0.0) & (error < 1e-6)};
}

// --- The orbit ----------------------------------------------------------------

bool finite_within(double x, double limit) noexcept { return std::fabs(x) <= limit; }

bool in_domain(const PredicateEquinox& equinox, const OrbitElements& el, double jd) noexcept {
    // Each comparison is false for not-a-number.
    return el.semimajor_axis >= MIN_AXIS && el.semimajor_axis <= MAX_AXIS &&
           el.eccentricity >= 0.0 && el.eccentricity <= MAX_ECCENTRICITY &&
           finite_within(el.inclination, MAX_ANGLE_DEG) &&
           finite_within(el.arg_perihelion, MAX_ANGLE_DEG) &&
           finite_within(el.node, MAX_ANGLE_DEG) && el.equinox_jd == equinox.jd() &&
           finite_within(el.perihelion_jd, 1e300) && jd >= FIRST_JD && jd <= LAST_JD;
}

// The exact path's Sun distance, summed in its order.
double sun_distance(Vector3 s) noexcept { return std::sqrt((s.y * s.y + s.x * s.x) + s.z * s.z); }

// Rounding bounds of the two paths' positions at a fixed E (AU; see above).
[[gnu::always_inline]] inline Vec exact_rounding(Vec a, Vec r, Vec arg_perihelion_rad) noexcept {
    return U * (18.0 * a + r * (156.0 + 6.0 * magnitude(arg_perihelion_rad)));
}
[[gnu::always_inline]] inline Vec estimate_rounding(Vec a) noexcept { return 2100.0 * U * a; }

// The reduction that eccentric_anomaly begins with (kepler.cpp) for every
// lane: the same operations on the same values, so the same bits. Lanes whose mean anomaly is too
// large to be used are marked and given 0.
[[gnu::always_inline]] inline void reduce_lanes(Vec mean_anomaly_deg, Mask& usable, Vec& m,
                                                Vec& flip) noexcept {
    using Turns = std::int32_t __attribute__((vector_size(8)));
    const Mask fits = magnitude(mean_anomaly_deg) <= MAX_MEAN_ANOMALY_DEG;
    usable &= fits;
    const Vec x = select(fits, mean_anomaly_deg, splat(0.0)) * DEG_TO_RAD;
    const Vec sign = select(x < 0.0, splat(-1.0), splat(1.0));
    const Vec f = magnitude(x) / TWO_PI;  // below 2^31: the count fits
    Vec turns;
    for (std::size_t p = 0; p < PAIRS; ++p) {
        turns.p[p] = __builtin_convertvector(__builtin_convertvector(f.p[p], Turns), Pair);
    }
    Vec r = (f - turns) * 2.0 * PI * sign;
    r = select(r < 0.0, r + TWO_PI, r);
    const Mask folds = r > PI;
    flip = select(folds, splat(-1.0), splat(1.0));
    m = select(folds, TWO_PI - r, r);
}

struct Vec3 {
    Vec x, y, z;
};

// Lanes with certified false carry stand-in values throughout.
PredicateEstimates estimate_all(const PredicateEquinox& equinox, const PredicateOrbits& el,
                                const PredicateLanes& jd_lanes,
                                const PredicateSuns& sun_lanes) noexcept {
    Lanes a_in, e_in, inclination_in, arg_perihelion_in, node_in, perihelion_in;
    Lanes sun_x, sun_y, sun_z;
    for (std::size_t i = 0; i < N; ++i) {
        a_in[i] = el[i].semimajor_axis;
        e_in[i] = el[i].eccentricity;
        inclination_in[i] = el[i].inclination;
        arg_perihelion_in[i] = el[i].arg_perihelion;
        node_in[i] = el[i].node;
        perihelion_in[i] = el[i].perihelion_jd;
        sun_x[i] = sun_lanes[i].x;
        sun_y[i] = sun_lanes[i].y;
        sun_z[i] = sun_lanes[i].z;
    }
    Vec a = from_lanes(a_in);
    Vec e = from_lanes(e_in);
    const Vec inclination_deg = from_lanes(inclination_in);
    const Vec arg_perihelion_deg = from_lanes(arg_perihelion_in);
    const Vec node_deg = from_lanes(node_in);
    Vec perihelion = from_lanes(perihelion_in);
    Vec jd = from_lanes(jd_lanes);
    Vec3 sun{from_lanes(sun_x), from_lanes(sun_y), from_lanes(sun_z)};
    // The domain, lane by lane as the elements-only decision sees it. Lanes
    // outside it carry stand-in values from here on.
    Mask usable;
    for (std::size_t i = 0; i < N; ++i) {
        usable.p[i / 2][i % 2] = in_domain(equinox, el[i], jd_lanes[i]) ? -1 : 0;
    }
    a = select(usable, a, splat(1.0));
    e = select(usable, e, splat(0.0));
    const Vec node = select(usable, node_deg, splat(0.0)) * DEG_TO_RAD;
    const Vec arg_perihelion = select(usable, arg_perihelion_deg, splat(0.0)) * DEG_TO_RAD;
    const Vec inclination = select(usable, inclination_deg, splat(0.0)) * DEG_TO_RAD;
    perihelion = select(usable, perihelion, splat(FIRST_JD));
    jd = select(usable, jd, splat(FIRST_JD));
    sun.x = select(usable, sun.x, splat(1.0));
    sun.y = select(usable, sun.y, splat(0.0));
    sun.z = select(usable, sun.z, splat(0.0));
    // The exact path's operations, lane by lane the same bits (square roots
    // are correctly rounded).
    // mean_motion(a), degrees per day.
    const Vec mean_motion = GAUSS_DEG_PER_DAY / (a * square_root(a));
    const Vec m1_deg = (jd - perihelion) * mean_motion;
    Vec m1;
    Vec flip1;
    reduce_lanes(m1_deg, usable, m1, flip1);

    // Perihelion and semi-latus directions, equatorial frame.
    const Obliquity obliquity{equinox.sin_obliquity(), equinox.cos_obliquity()};
    Vec sin_node, cos_node, sin_incl, cos_incl, sin_arg, cos_arg;
    sin_cos(node, sin_node, cos_node);
    sin_cos(inclination, sin_incl, cos_incl);
    sin_cos(arg_perihelion, sin_arg, cos_arg);
    const Vec f = cos_node;
    const Vec g = sin_node * obliquity.cos;
    const Vec h = sin_node * obliquity.sin;
    const Vec p = -sin_node * cos_incl;
    const Vec q = cos_node * cos_incl * obliquity.cos - sin_incl * obliquity.sin;
    const Vec s = cos_node * cos_incl * obliquity.sin + sin_incl * obliquity.cos;
    const Vec3 toward_perihelion{f * cos_arg + p * sin_arg, g * cos_arg + q * sin_arg,
                                 h * cos_arg + s * sin_arg};
    const Vec3 across{p * cos_arg - f * sin_arg, q * cos_arg - g * sin_arg,
                      s * cos_arg - h * sin_arg};
    const Vec b = a * square_root((1.0 - e) * (1.0 + e));
    const Vec rounding_e = estimate_rounding(a);

    struct Point {
        Vec3 geocentric;
        Vec distance;
        Vec radius;
        Vec error;  // e_X
    };
    const auto point = [&](const KeplerEstimate& k) __attribute__((always_inline)) {
        const Vec along = a * (k.cos_e - e);
        const Vec side = b * k.sin_e;
        const Vec3 d{sun.x + (along * toward_perihelion.x + side * across.x),
                     sun.y + (along * toward_perihelion.y + side * across.y),
                     sun.z + (along * toward_perihelion.z + side * across.z)};
        const Vec distance = square_root(d.x * d.x + d.y * d.y + d.z * d.z);
        const Vec radius = a * (1.0 - e * k.cos_e);
        const Vec error = 1.5 * a * k.error + rounding_e +
                          exact_rounding(a, radius, arg_perihelion) + 8.0 * U * distance;
        return Point{d, distance, radius, error};
    };

    // Pass 1: the body at jd, for the light-time.
    Vec sin_m1;
    Vec cos_m1;
    sin_cos(m1, sin_m1, cos_m1);
    const Vec inv_one_minus_e = 1.0 / (1.0 - e);
    const KeplerEstimate kepler_now =
        solve_kepler(m1, flip1, e, inv_one_minus_e, kepler_start(m1, e, sin_m1, cos_m1));
    usable &= kepler_now.proved;
    const Point now = point(kepler_now);
    const Vec band = SAFETY * now.error + 2.0 * U * now.distance;
    const Vec t = jd - now.distance * LIGHT_DAYS_PER_AU;
    usable &= (jd - (now.distance + band) * LIGHT_DAYS_PER_AU == t) &
              (jd - (now.distance - band) * LIGHT_DAYS_PER_AU == t);

    // Pass 2: the body when the light left it, started from pass 1's root
    // moved on by dE = dM / (1 - e cos E).
    const Vec m2_deg = (t - perihelion) * mean_motion;
    Vec m2;
    Vec flip2;
    reduce_lanes(m2_deg, usable, m2, flip2);
    const Vec start =
        select(flip2 == flip1, kepler_now.anomaly + (m2 - m1) * kepler_now.inv_slope, m2);
    const KeplerEstimate kepler_then = solve_kepler(m2, flip2, e, inv_one_minus_e, start);
    usable &= kepler_then.proved;
    const Point then = point(kepler_then);
    usable &= then.error <= then.distance / 16.0;

    // The exact path's Sun distance, summed in its order.
    const Vec r_sun = square_root((sun.y * sun.y + sun.x * sun.x) + sun.z * sun.z);
    const Vec d = then.distance;
    const Vec d_low = d - then.error;
    const Vec d_high = d + then.error;
    const Vec r_high = then.radius + then.error + 64.0 * U * a;  // r+
    const Vec cosine =
        (sun.x * then.geocentric.x + sun.y * then.geocentric.y + sun.z * then.geocentric.z) /
        (r_sun * d);
    const Vec squares = r_sun * r_sun + d_high * d_high + r_high * r_high;
    // |D^2 + r^2 - R^2| and |R^2 + r^2 - D^2| over the box the exact values
    // and the mean-value points lie in.
    const Vec radius_error = then.error + 64.0 * U * a;
    const Vec spread = 3.0 * (d_high * then.error + r_high * radius_error) + 4.0 * U * squares;
    const Vec r2 = then.radius * then.radius;
    const Vec sun2 = r_sun * r_sun;
    const Vec d2 = d * d;
    const Vec inv_d_low = 1.0 / d_low;
    const Vec inv_r_sun = 1.0 / r_sun;
    const Vec half_inv = 0.5 * inv_r_sun * inv_d_low;  // 1 / (2 R D-)
    const Vec k_distance = (magnitude(d2 + r2 - sun2) + spread) * half_inv * inv_d_low;
    const Vec k_sun = (magnitude(sun2 + r2 - d2) + spread) * half_inv * inv_r_sun;
    const Vec motion =
        (1.5 * a * kepler_then.error + rounding_e + 4.0 * U * d) * inv_d_low + 12.0 * U;
    const Vec exact_roundings =
        k_distance * (exact_rounding(a, then.radius, arg_perihelion) + 4.0 * U * d_high) +
        r_high * inv_r_sun * inv_d_low * 14.0 * U * a + k_sun * 1.5 * U * r_sun +
        3.0 * U * squares * half_inv + 3.0 * U;
    const Vec bound = SAFETY * (motion + exact_roundings);

    const std::array<bool, N> certified = lanes_of(usable);
    const Lanes cosines = to_lanes(cosine);
    const Lanes bounds = to_lanes(bound);
    const Lanes distances = to_lanes(d);
    PredicateEstimates estimates;
    for (std::size_t i = 0; i < N; ++i) {
        estimates[i] = {certified[i], cosines[i], bounds[i], distances[i]};
    }
    return estimates;
}

// Cosines on either side of which the exact decision is known (see above).
struct Thresholds {
    double keep_below;  // c_x < keep_below: the elongation reaches the minimum
    double drop_above;  // c_x > drop_above: it does not
};

// x moved `units` doubles up (positive) or down, for a finite x that stays
// within [-2, 2] and away from 0: nextafter without its cost.
double moved(double x, std::int64_t units) noexcept {
    const std::int64_t bits = std::bit_cast<std::int64_t>(x);
    return std::bit_cast<double>(x > 0.0 ? bits + units : bits - units);
}

Thresholds thresholds_for(double min_elongation) noexcept {
    const double keep = std::cos((min_elongation + THRESHOLD_MARGIN_DEG) * DEG_TO_RAD);
    const double below = min_elongation - THRESHOLD_MARGIN_DEG;
    const double drop = below >= 0.0 ? moved(std::cos(below * DEG_TO_RAD), 2)
                                     : std::numeric_limits<double>::infinity();
    return {moved(keep, -2), drop};
}

// A perihelion or aphelion distance that keeps the body far from the Earth.
bool apart_from_the_earth(const OrbitElements& el, Vector3 sun) noexcept {
    const double r_sun = sun_distance(sun);
    const double a = el.semimajor_axis;
    const double e = el.eccentricity;
    return a * (1.0 - e) > 1.001 * r_sun || a * (1.0 + e) < 0.999 * r_sun;
}

bool exact_decision(const OrbitElements& el, double jd, Vector3 sun,
                    double min_elongation) noexcept {
    return compute_ephemeris(el, jd, sun).elongation >= min_elongation;
}

}  // namespace

PredicateEquinox::PredicateEquinox(double equinox_jd) noexcept : jd_(equinox_jd) {
    const Obliquity obliquity = obliquity_at(equinox_jd);
    sin_obliquity_ = obliquity.sin;
    cos_obliquity_ = obliquity.cos;
    // So far from J2000.0 that the obliquity's polynomial overflows, the
    // exact path's every position and elongation are not a number, which
    // nothing in the domain would see: such an equinox serves no orbit.
    if (!std::isfinite(sin_obliquity_) || !std::isfinite(cos_obliquity_)) {
        jd_ = std::numeric_limits<double>::quiet_NaN();
    }
}

PredicateEstimates estimate_elongation_cosines(const PredicateEquinox& equinox,
                                               const PredicateOrbits& el, const PredicateLanes& jd,
                                               const PredicateSuns& sun) noexcept {
    return estimate_all(equinox, el, jd, sun);
}

PredicateDecisions elongations_at_least(const PredicateEquinox& equinox, const PredicateOrbits& el,
                                        const PredicateLanes& jd, const PredicateSuns& sun,
                                        double min_elongation) noexcept {
    PredicateWork ignored;
    return elongations_at_least(equinox, el, jd, sun, min_elongation, ignored);
}

PredicateDecisions elongations_at_least(const PredicateEquinox& equinox, const PredicateOrbits& el,
                                        const PredicateLanes& jd, const PredicateSuns& sun,
                                        double min_elongation, PredicateWork& work) noexcept {
    PredicateDecisions keep{};
    PredicateWork done;
    done.lanes = N;
    if (std::isnan(min_elongation)) {
        // x >= not-a-number is false for every x.
    } else if (min_elongation <= 0.0) {
        // Kept unless the elongation is not a number.
        std::array<bool, N> apart;
        bool estimate_needed = false;
        for (std::size_t lane = 0; lane < N; ++lane) {
            apart[lane] =
                in_domain(equinox, el[lane], jd[lane]) && apart_from_the_earth(el[lane], sun[lane]);
            estimate_needed = estimate_needed || !apart[lane];
        }
        const PredicateEstimates estimates =
            estimate_needed ? estimate_all(equinox, el, jd, sun) : PredicateEstimates{};
        for (std::size_t lane = 0; lane < N; ++lane) {
            if (apart[lane]) {
                keep[lane] = true;
                ++done.from_elements;
            } else if (estimates[lane].certified) {
                keep[lane] = true;
                ++done.certified;
            } else {
                keep[lane] = exact_decision(el[lane], jd[lane], sun[lane], min_elongation);
                ++done.exact;
            }
        }
    } else if (min_elongation <= 180.0) {
        const Thresholds limits = thresholds_for(min_elongation);
        const PredicateEstimates estimates = estimate_all(equinox, el, jd, sun);
        for (std::size_t lane = 0; lane < N; ++lane) {
            const ElongationEstimate& x = estimates[lane];
            if (x.certified && x.cosine + x.bound < limits.keep_below) {
                keep[lane] = true;
                ++done.certified;
            } else if (x.certified && x.cosine - x.bound > limits.drop_above) {
                keep[lane] = false;
                ++done.certified;
            } else {
                keep[lane] = exact_decision(el[lane], jd[lane], sun[lane], min_elongation);
                ++done.exact;
            }
        }
    } else {
        // Beyond 180 degrees only the exact path knows (the tool never asks).
        for (std::size_t lane = 0; lane < N; ++lane) {
            keep[lane] = exact_decision(el[lane], jd[lane], sun[lane], min_elongation);
            ++done.exact;
        }
    }
    work.lanes += done.lanes;
    work.from_elements += done.from_elements;
    work.certified += done.certified;
    work.exact += done.exact;
    return keep;
}

}  // namespace ephem

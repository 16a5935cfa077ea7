#include "ephem/kepler.hpp"

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>

#include "ephem/calendar.hpp"

namespace ephem {

namespace {

constexpr int BISECTION_STEPS = 53;
constexpr double START = 1.5707963267948966;       // pi / 2
constexpr double START_STEP = 0.7853981633974483;  // pi / 4

// Whole turns in f >= 0 as a 32-bit count. Counts that do not fit, and
// not-a-number, give INT_MIN, as the x86-64 truncating conversion does, but
// without an undefined conversion.
int whole_turns(double f) noexcept { return f < 2147483648.0 ? static_cast<int>(f) : INT_MIN; }

// One bisection step: the value of M at ecc decides the side.
double bisect(double ecc, double e, double m, double step) noexcept {
    const double m1 = ecc - e * std::sin(ecc);
    return m1 < m ? ecc + step : ecc - step;
}

double to_degrees(double ecc, double flip) noexcept { return ecc * RAD_TO_DEG * flip; }

// --- The batch solver's shortcut ---------------------------------------------
//
// Write g(E) = E - e sin E, and g~(E) for the value a bisection step computes,
// fl(E - fl(e * sin~(E))) with sin~ the library's sine. For 0 <= e < 1 and E
// in [-0.5, 3.5], with u = 2^-53:
//   |sin~(E) - sin E| <= 4u            assumed of the library: its sine within
//                                      4u of the true one (glibc's is within
//                                      one unit in the last place, < u here)
//   |fl(e sin~) - e sin~| <= u         |e sin~| < 2 (an underflow: 2^-1075)
//   |fl(E - p) - (E - p)| <= 2u        |E - p| < 4, half the spacing 2^-51
// so |g~(E) - g(E)| < 8u = 2^-50 =: delta. As g' = 1 - e cos E > 0, g is
// strictly increasing, and a bracket [L, U] with
//   m - g~(L) > TAU  and  g~(U) - m > TAU,   TAU = 2 delta,
// settles every step whose midpoint E lies outside it: for E <= L,
//   g~(E) <= g(E) + delta <= g(L) + delta <= g~(L) + 2 delta < m   (up),
// and for E >= U, g~(E) >= g(E) - delta >= g(U) - delta >= g~(U) - 2 delta
// > m (down): the sides the computed comparison M1 < m takes. Every midpoint
// lies in (0, pi), and L and U are required to lie in [-0.5, 3.5]. The
// margins are tested as fl(m - g~(L)) > TAU; rounding is monotone and TAU is
// a double, so the rounded difference exceeds TAU only if the exact one does.
constexpr double TAU = 0x1p-49;
constexpr double CERTIFIED_LOW = -0.5;  // where the bound above holds
constexpr double CERTIFIED_HIGH = 3.5;

// Half-width of the bracket times the slope g' at the estimated root: room
// for TAU, delta and the error of the estimate.
constexpr double BRACKET_SPAN = 0x1p-48;

// The root estimate iterates until every lane's last Halley correction is
// below CONVERGED (the next error is then below 1e-17 but for rounding; the
// method is cubic), at most MAX_ITERATIONS times.
constexpr double CONVERGED = 0x1p-20;
constexpr int MAX_ITERATIONS = 6;

// The estimate, the bracket and the sine-free steps work on two lanes at a
// time in one vector (GCC and Clang vector extensions; SSE2 on x86-64).
// Their arithmetic is the scalar IEEE arithmetic lane by lane.
using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));  // all ones or zero
constexpr std::size_t PAIRS = KEPLER_BATCH / 2;
static_assert(KEPLER_BATCH % 2 == 0);
using Pairs = std::array<Pair, PAIRS>;  // every lane
using PairMasks = std::array<PairMask, PAIRS>;

constexpr Pair both(double x) noexcept { return Pair{x, x}; }

Pair select(PairMask condition, Pair if_true, Pair if_false) noexcept {
    return std::bit_cast<Pair>((std::bit_cast<PairMask>(if_true) & condition) |
                               (std::bit_cast<PairMask>(if_false) & ~condition));
}

Pairs pairs_of(const KeplerLanes& lanes) noexcept {
    Pairs p;
    std::memcpy(p.data(), lanes.data(), sizeof p);
    return p;
}

KeplerLanes lanes_of(const Pairs& p) noexcept {
    KeplerLanes lanes;
    std::memcpy(lanes.data(), p.data(), sizeof lanes);
    return lanes;
}

Pair magnitude(Pair x) noexcept {
    constexpr PairMask ALL_BUT_SIGN = {INT64_MAX, INT64_MAX};
    return std::bit_cast<Pair>(std::bit_cast<PairMask>(x) & ALL_BUT_SIGN);
}

// reduce_mean_anomaly() for every lane, without its branches: the same operations on the
// same values, so the same bits.
void reduce_lanes(const KeplerLanes& mean_anomaly_deg, Pairs& m, Pairs& flip) noexcept {
    using IntPair = std::int32_t __attribute__((vector_size(8)));
    constexpr double TURNS_LIMIT = 2147483648.0;  // 2^31, see whole_turns
    const Pairs deg = pairs_of(mean_anomaly_deg);
    #pragma GCC unroll 4
    for (std::size_t k = 0; k < PAIRS; ++k) {
        const Pair x = deg[k] * both(DEG_TO_RAD);
        const Pair sign = select(x < both(0.0), both(-1.0), both(1.0));
        const Pair f = magnitude(x) / both(TWO_PI);
        const PairMask fits = f < both(TURNS_LIMIT);
        const Pair truncated = __builtin_convertvector(
            __builtin_convertvector(select(fits, f, both(0.0)), IntPair), Pair);
        const Pair turns = select(fits, truncated, both(-TURNS_LIMIT));
        Pair r = (f - turns) * both(2.0) * both(PI) * sign;
        r = select(r < both(0.0), r + both(TWO_PI), r);
        const PairMask folds = r > both(PI);
        flip[k] = select(folds, both(-1.0), both(1.0));
        m[k] = select(folds, both(TWO_PI) - r, r);
    }
}

constexpr double PI_LOW = 1.2246467991473532e-16;  // pi - PI

// Taylor coefficients (-1)^k / (2k + 1)! of the sine, or (-1)^k / (2k)! of
// the cosine, k = 0 .. 10: on [0, pi/2] the first term left out is below 2e-17.
constexpr int ROUGH_TERMS = 11;
constexpr std::array<double, ROUGH_TERMS> taylor_terms(bool sine) {
    std::array<double, ROUGH_TERMS> c{};
    c[0] = 1.0;
    for (std::size_t k = 1; k < c.size(); ++k) {
        const double n = 2.0 * static_cast<double>(k) + (sine ? 1.0 : 0.0);
        c[k] = -c[k - 1] / (n * (n - 1.0));
    }
    return c;
}
constexpr std::array<double, ROUGH_TERMS> SINE_TERMS = taylor_terms(true);
constexpr std::array<double, ROUGH_TERMS> COSINE_TERMS = taylor_terms(false);

// Sine and cosine of x in [0, pi] from the polynomials, within a few units of
// 2^-53: they place the bracket, and no step's side depends on them.
void rough_sin_cos(const Pairs& x, Pairs& sin, Pairs& cos) noexcept {
    PairMasks upper;
    Pairs y;
    Pairs y2;
    #pragma GCC unroll 4
    for (std::size_t k = 0; k < PAIRS; ++k) {
        upper[k] = x[k] > both(START);
        y[k] = select(upper[k], (both(PI) - x[k]) + both(PI_LOW), x[k]);  // in [0, pi/2]
        y2[k] = y[k] * y[k];
        sin[k] = both(SINE_TERMS.back());
        cos[k] = both(COSINE_TERMS.back());
    }
    // Term by term across all lanes, so that eight chains run side by side.
    for (std::size_t t = ROUGH_TERMS - 1; t-- > 0;) {
        #pragma GCC unroll 4
        for (std::size_t k = 0; k < PAIRS; ++k) {
            sin[k] = sin[k] * y2[k] + both(SINE_TERMS[t]);
            cos[k] = cos[k] * y2[k] + both(COSINE_TERMS[t]);
        }
    }
    #pragma GCC unroll 4
    for (std::size_t k = 0; k < PAIRS; ++k) {
        sin[k] = sin[k] * y[k];
        cos[k] = select(upper[k], -cos[k], cos[k]);
    }
}

// Halley's method on E - e sin E = m, each E kept in [0, pi] (a not-a-number
// gives 0). slope receives 1 - e cos E at the last E but one.
void estimate_roots(Pairs& ecc, const Pairs& e, const Pairs& m, Pairs& slope) noexcept {
    for (int i = 0; i < MAX_ITERATIONS; ++i) {
        Pairs sin;
        Pairs cos;
        rough_sin_cos(ecc, sin, cos);
        PairMask far{0, 0};
        #pragma GCC unroll 4
        for (std::size_t k = 0; k < PAIRS; ++k) {
            const Pair f = ecc[k] - e[k] * sin[k] - m[k];
            const Pair f1 = both(1.0) - e[k] * cos[k];
            const Pair f2 = e[k] * sin[k];
            const Pair correction = both(2.0) * f * f1 / (both(2.0) * f1 * f1 - f * f2);
            const Pair next = ecc[k] - correction;
            ecc[k] = select(next > both(0.0), select(next < both(PI), next, both(PI)), both(0.0));
            slope[k] = f1;
            // A not-a-number correction counts as converged: that lane's
            // bracket will not be proved anyway.
            far |= magnitude(correction) > both(CONVERGED);
        }
        if ((far[0] | far[1]) == 0) break;
    }
}

// The step of each bisection step: START_STEP halved again and again (exact).
constexpr std::array<double, BISECTION_STEPS + 1> STEPS = [] {
    std::array<double, BISECTION_STEPS + 1> steps{};
    double step = START_STEP;
    for (double& s : steps) {
        s = step;
        step = step * 0.5;
    }
    return steps;
}();

// The steps that every lane's bracket decides: up for a midpoint at or below
// low, down at or above high. All lanes step together and stop at the first
// step whose midpoint lies strictly inside some lane's bracket. Returns the
// number of steps taken.
int steps_outside(Pairs& ecc, const Pairs& low, const Pairs& high) noexcept {
    int i = 0;
    for (; i < BISECTION_STEPS; ++i) {
        const Pair step = both(STEPS[static_cast<std::size_t>(i)]);
        // Each comparison's mask is used on its own: GCC turns masks combined
        // with | or ~ into slow scalar code.
        PairMask below[PAIRS];
        PairMask above[PAIRS];
        PairMask outside{0, 0};  // minus the number of lanes outside
        #pragma GCC unroll 4
        for (std::size_t k = 0; k < PAIRS; ++k) {
            below[k] = ecc[k] <= low[k];
            above[k] = ecc[k] >= high[k];
            outside += below[k];  // masks are -1 where true; at most one is
            outside += above[k];
        }
        if (outside[0] + outside[1] != -static_cast<std::int64_t>(KEPLER_BATCH)) break;
        #pragma GCC unroll 4
        for (std::size_t k = 0; k < PAIRS; ++k) {
            // x + step or x + (-step), the latter x - step exactly.
            const PairMask signed_step = (std::bit_cast<PairMask>(step) & below[k]) |
                                         (std::bit_cast<PairMask>(-step) & above[k]);
            ecc[k] = ecc[k] + std::bit_cast<Pair>(signed_step);
        }
    }
    return i;
}

// M1 as a bisection step computes it.
double value_at(double ecc, double e) noexcept { return ecc - e * std::sin(ecc); }

// ecc + step or ecc - step without a branch: the side is as good as random,
// and a mispredicted branch would throw away the sines the processor has
// started for the other lanes.
double stepped(double ecc, bool up, double step) noexcept {
    const std::uint64_t take_up = 0 - static_cast<std::uint64_t>(up);  // all ones or zero
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(ecc + step) & take_up) |
                                 (std::bit_cast<std::uint64_t>(ecc - step) & ~take_up));
}

KeplerLanes solve_batch(const KeplerLanes& mean_anomaly_deg, const KeplerLanes& e,
                        const KeplerLanes* guess_deg, KeplerWork* work) noexcept {
    constexpr std::size_t N = KEPLER_BATCH;
    constexpr double INF = std::numeric_limits<double>::infinity();
    Pairs m2;
    Pairs flip2;
    reduce_lanes(mean_anomaly_deg, m2, flip2);
    const KeplerLanes m = lanes_of(m2);

    // 1. Estimate the roots. Lanes outside the domain get harmless stand-ins
    // here and take every step with its sine below.
    std::array<bool, N> in_domain;
    KeplerLanes em1;  // e and m of the estimate
    KeplerLanes mm1;
    for (std::size_t lane = 0; lane < N; ++lane) {
        in_domain[lane] = m[lane] >= 0.0 && m[lane] <= PI && e[lane] >= 0.0 && e[lane] < 1.0;
        em1[lane] = in_domain[lane] ? e[lane] : 0.0;
        mm1[lane] = in_domain[lane] ? m[lane] : 1.0;
    }
    const Pairs em = pairs_of(em1);
    const Pairs mm = pairs_of(mm1);
    Pairs root = mm;
    if (guess_deg != nullptr) {
        const Pairs guess = pairs_of(*guess_deg);
        #pragma GCC unroll 4
        for (std::size_t k = 0; k < PAIRS; ++k) {
            const Pair g = guess[k] * both(DEG_TO_RAD);
            const Pair magnitude = select(g < both(0.0), -g, g);  // E is odd in M
            root[k] = select(magnitude <= both(PI), magnitude, mm[k]);
        }
    }
    Pairs slope;
    estimate_roots(root, em, mm, slope);

    // 2. Bracket each root and prove the bracket with the library's sine.
    Pairs low2;
    Pairs high2;
    #pragma GCC unroll 4
    for (std::size_t k = 0; k < PAIRS; ++k) {
        const Pair half_width = both(BRACKET_SPAN) / slope[k];
        low2[k] = root[k] - half_width;
        high2[k] = root[k] + half_width;
    }
    KeplerLanes low = lanes_of(low2);
    KeplerLanes high = lanes_of(high2);
    std::array<bool, N> proved;
    for (std::size_t lane = 0; lane < N; ++lane) {
        const double value_low = value_at(low[lane], e[lane]);
        const double value_high = value_at(high[lane], e[lane]);
        proved[lane] = in_domain[lane] && low[lane] >= CERTIFIED_LOW &&
                       high[lane] <= CERTIFIED_HIGH && m[lane] - value_low > TAU &&
                       value_high - m[lane] > TAU;
    }
    for (std::size_t lane = 0; lane < N; ++lane) {
        // Every midpoint of a lane without a proved bracket is inside it.
        low[lane] = proved[lane] ? low[lane] : -INF;
        high[lane] = proved[lane] ? high[lane] : INF;
    }

    // 3. The steps that the brackets decide.
    Pairs ecc2;
    ecc2.fill(both(START));
    const int taken = steps_outside(ecc2, pairs_of(low), pairs_of(high));
    std::uint64_t sines = 2 * N;

    // 4. The remaining steps: a midpoint inside its lane's bracket has its
    // sine evaluated exactly as the single solution's step does; the others
    // are still decided by the bracket. The lanes that need a sine are
    // gathered first, so that their sines can overlap.
    KeplerLanes ecc = lanes_of(ecc2);
    for (int i = taken; i < BISECTION_STEPS; ++i) {
        const double step = STEPS[static_cast<std::size_t>(i)];
        std::array<std::size_t, N> need;
        std::size_t count = 0;
        std::array<bool, N> up;
        for (std::size_t lane = 0; lane < N; ++lane) {
            need[count] = lane;
            const auto above_low = static_cast<std::size_t>(low[lane] < ecc[lane]);
            count += above_low & static_cast<std::size_t>(ecc[lane] < high[lane]);
            up[lane] = ecc[lane] <= low[lane];
        }
        for (std::size_t q = 0; q < count; ++q) {
            const std::size_t lane = need[q];
            up[lane] = value_at(ecc[lane], e[lane]) < m[lane];
        }
        for (std::size_t lane = 0; lane < N; ++lane) ecc[lane] = stepped(ecc[lane], up[lane], step);
        sines += count;
    }

    KeplerLanes result;
    const KeplerLanes flip = lanes_of(flip2);
    for (std::size_t lane = 0; lane < N; ++lane) result[lane] = to_degrees(ecc[lane], flip[lane]);
    if (work != nullptr) {
        work->solutions += N;
        for (std::size_t lane = 0; lane < N; ++lane) work->plain += proved[lane] ? 0 : 1;
        work->sines += sines;
    }
    return result;
}

}  // namespace

ReducedAnomaly reduce_mean_anomaly(double mean_anomaly_deg) noexcept {
    double m = mean_anomaly_deg * DEG_TO_RAD;

    // Remove whole turns, keeping the sign, then bring into [0, 2 pi].
    const double sign = m < 0.0 ? -1.0 : 1.0;
    const double f = std::fabs(m) / TWO_PI;
    m = (f - static_cast<double>(whole_turns(f))) * 2.0 * PI * sign;
    if (m < 0.0) {
        m = m + TWO_PI;
    }

    // The equation is odd in M and E: solve in [0, pi] and restore the sign.
    double flip = 1.0;
    if (m > PI) {
        flip = -1.0;
        m = TWO_PI - m;
    }
    return {m, flip};
}

double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept {
    const ReducedAnomaly reduced = reduce_mean_anomaly(mean_anomaly_deg);
    double ecc = START;
    double step = START_STEP;
    for (int i = 0; i < BISECTION_STEPS; ++i) {
        ecc = bisect(ecc, e, reduced.m, step);
        step = step * 0.5;
    }
    return to_degrees(ecc, reduced.flip);
}

KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg,
                                const KeplerLanes& e) noexcept {
    return solve_batch(mean_anomaly_deg, e, nullptr, nullptr);
}

KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg, const KeplerLanes& e,
                                const KeplerLanes& guess_deg, KeplerWork* work) noexcept {
    return solve_batch(mean_anomaly_deg, e, &guess_deg, work);
}

KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg, const KeplerLanes& e,
                                KeplerWork& work) noexcept {
    return solve_batch(mean_anomaly_deg, e, nullptr, &work);
}

}  // namespace ephem

// The elongation predicate: the equinox it serves, the decision from the
// estimate and its bound, the exact path for the rest, and the batching of
// any number of bodies into the estimate's lanes.
#include "ephem/elongation_predicate.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "ephem/angles.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/internal/floating_environment.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/internal/predicate_work.hpp"
#include "ephem/internal/rounding_model.hpp"
#include "ephem/internal/shared_steps.hpp"

// --- The decision from the estimate ------------------------------------------
//
// The exact elongation is fl(acos(clamp(c_x)) RAD_TO_DEG) (triangle_angle in
// ephemeris.cpp), and falls as c_x rises. The estimate gives c_e and B with
// |c_e - c_x| <= B (internal/elongation_bound.hpp). For 0 < min <= 180:
//   keep_below is two doubles below fl(cos(theta_plus)), theta_plus =
//     fl(fl(min + MARGIN) DEG_TO_RAD). cos is within one ulp, so c_x <
//     keep_below gives c_x < cos(theta_plus) and acos(c_x) > theta_plus;
//     where |cos| < 2^-8 it may instead be within 2^-60 (the x87 unit's
//     cosine near pi/2, on Windows), which moves the angle by less than
//     2^-59 rad. Below -1 the clamp gives -1, and fl(acos(-1) RAD_TO_DEG) =
//     180 >= min. Otherwise acos within one ulp (2u), the product by
//     RAD_TO_DEG (u), the forming of theta_plus (2u) and
//     DEG_TO_RAD RAD_TO_DEG = 1 + 0.16u leave an elongation of at least
//     (min + MARGIN)(1 - 6u) - 2^-59 RAD_TO_DEG > min.
//   drop_above is two doubles above fl(cos(theta_minus)), theta_minus from
//     min - MARGIN (none when that is below 0): c_x > drop_above gives
//     acos(c_x) < theta_minus (less 2^-59 rad) and an elongation of at most
//     (min - MARGIN)(1 + 6u) + 2^-59 RAD_TO_DEG < min, or c_x > 1, which the
//     clamp turns into acos(1) = 0 < min.
//   min + MARGIN beyond 180 (min within 1e-9 degree of 180): theta_plus
//     may then exceed pi, where acos does not return it, but by at most
//     delta = 1.8e-11 rad (the margin and the roundings of the sum and the
//     product). cos(theta_plus) = -cos(theta_plus - pi) then lies within
//     delta^2 / 2 < 2e-22 above -1, and one ulp from it (2^-53 there)
//     leaves fl(cos(theta_plus)) <= -1 + 2^-53 (the double next above
//     -1), so keep_below, two doubles below it, <= -1 - 2^-52: c_x
//     below it is below -1, which the clamp turns into -1, and the
//     elongation is fl(acos(-1) RAD_TO_DEG) = 180 >= min. drop_above is
//     not concerned: min - MARGIN < 180.
//   MARGIN = 1e-9 degree: the argument needs more than 6u 180 = 1.2e-13
//     degree, and only decisions within the margin are left to the exact
//     path for it.
// fl(c_e + B) < keep_below gives c_e + B < keep_below (rounding is monotone,
// keep_below a double), so c_x < keep_below; likewise for drop_above.
//
// Without a minimum (min <= 0) only "is c_x a number" matters; inside the
// domain it is unless the exact path's D is 0. A perihelion distance above
// 1.001 R or an aphelion distance below 0.999 R keeps the whole orbit 0.001 R
// (more than 9e-4 AU) from the Earth, and the exact path's point lies within
// 1e-10 AU of its orbit (rho_x, a <= 2000 AU): such a body is decided from
// its elements. A certified estimate has D_lo > 0 and decides the others.

namespace ephem {

namespace {

constexpr double MARGIN_DEG = 1e-9;

// Cosines on either side of which the exact decision is known.
struct Thresholds {
    double keep_below;  // c_x < keep_below: the elongation reaches the minimum
    double drop_above;  // c_x > drop_above: it does not
};

// x moved two doubles down, or up: nextafter twice for the finite x within
// [-1, 1] a cosine gives, without its cost (the threshold is formed for
// every call).
double two_doubles_down(double x) noexcept {
    if (x == 0.0) return -2.0 * std::numeric_limits<double>::denorm_min();
    const auto bits = std::bit_cast<std::int64_t>(x);
    return std::bit_cast<double>(x > 0.0 ? bits - 2 : bits + 2);
}
double two_doubles_up(double x) noexcept { return -two_doubles_down(-x); }

Thresholds thresholds_for(double min_elongation) noexcept {
    const double keep = std::cos((min_elongation + MARGIN_DEG) * DEG_TO_RAD);
    const double below = min_elongation - MARGIN_DEG;
    return {two_doubles_down(keep), below >= 0.0 ? two_doubles_up(std::cos(below * DEG_TO_RAD))
                                                 : std::numeric_limits<double>::infinity()};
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

// Which question a minimum asks.
enum class Question {
    none,       // not a number: x >= not-a-number is false for every x
    defined,    // min <= 0: whether the elongation is defined (a number)
    threshold,  // 0 < min <= 180: the estimate against the thresholds
    exact_only  // min > 180, or a floating-point environment the proof does
                // not cover
};

Question question_for(double min_elongation) noexcept {
    if (std::isnan(min_elongation)) return Question::none;
    // The proof assumes rounding to nearest with gradual underflow, in every
    // unit; a caller may have changed that.
    if (!in_proved_environment()) return Question::exact_only;
    if (min_elongation <= 0.0) return Question::defined;
    if (min_elongation <= 180.0) return Question::threshold;
    return Question::exact_only;  // beyond 180 degrees (the tool never asks)
}

// Up to LANES bodies, the first `count` lanes of bodies (the rest copies).
void decide_lanes(const PredicateEquinox& equinox, const LaneBodies& bodies, std::size_t count,
                  double min_elongation, Question question, const Thresholds& limits, bool* keep,
                  PredicateWork& done) noexcept {
    const auto exact = [&](std::size_t i) {
        ++done.exact;
        return exact_decision(bodies.el[i], bodies.jd[i], bodies.sun[i], min_elongation);
    };
    if (question == Question::none) {
        std::fill(keep, keep + count, false);
    } else if (question == Question::exact_only) {
        for (std::size_t i = 0; i < count; ++i) keep[i] = exact(i);
    } else if (question == Question::defined) {
        std::array<bool, LANES> apart{};
        bool estimate_needed = false;
        for (std::size_t i = 0; i < count; ++i) {
            apart[i] = in_domain(equinox, bodies.el[i], bodies.sun[i]) &&
                       apart_from_the_earth(bodies.el[i], bodies.sun[i]);
            estimate_needed = estimate_needed || !apart[i];
        }
        const LaneEstimates estimates =
            estimate_needed ? estimate_lanes(equinox, bodies) : LaneEstimates{};
        for (std::size_t i = 0; i < count; ++i) {
            if (apart[i]) {
                keep[i] = true;
                ++done.from_elements;
            } else if (estimates[i].certified) {
                keep[i] = true;
                ++done.certified;
            } else {
                keep[i] = exact(i);
            }
        }
    } else {
        const LaneEstimates estimates = estimate_lanes(equinox, bodies);
        for (std::size_t i = 0; i < count; ++i) {
            const ElongationEstimate& x = estimates[i];
            if (x.certified && x.cosine + x.bound < limits.keep_below) {
                keep[i] = true;
                ++done.certified;
            } else if (x.certified && x.cosine - x.bound > limits.drop_above) {
                keep[i] = false;
                ++done.certified;
            } else {
                keep[i] = exact(i);
            }
        }
    }
}

// |s^2 + c^2 - 1| <= 2u, worked out exactly (Dekker's product and Knuth's
// sum: every step below is exact but the last additions, whose error is of
// the order of u^2, which the limit 1.99u leaves aside).
bool squares_sum_to_one(double s, double c) noexcept {
    const auto square = [](double x, double& error) {
        constexpr double SPLIT = 134217729.0;  // 2^27 + 1
        const double p = x * x;
        const double t = SPLIT * x;
        const double high = t - (t - x);
        const double low = x - high;
        error = ((high * high - p) + 2.0 * high * low) + low * low;
        return p;
    };
    double s_error = 0.0;
    double c_error = 0.0;
    const double s2 = square(s, s_error);
    const double c2 = square(c, c_error);
    const double sum = s2 + c2;
    const double sum_error = (s2 - (sum - (sum - s2))) + (c2 - (sum - s2));
    const double deviation = (sum - 1.0) + sum_error + s_error + c_error;
    return std::fabs(deviation) <= 1.99 * U;  // false for not-a-number
}

}  // namespace

PredicateEquinox::PredicateEquinox(double equinox_jd) noexcept : jd_(equinox_jd) {
    const Obliquity obliquity = obliquity_at(equinox_jd);
    sin_obliquity_ = obliquity.sin;
    cos_obliquity_ = obliquity.cos;
    // The proof needs P and Q nearly orthonormal. So far from J2000.0 that
    // the obliquity's polynomial overflows, the exact path's every position
    // and elongation are not a number, which nothing in the domain would see:
    // such an equinox, like one whose obliquity fails the test, serves no
    // orbit.
    if (!squares_sum_to_one(sin_obliquity_, cos_obliquity_)) {
        jd_ = std::numeric_limits<double>::quiet_NaN();
    }
}

namespace {

// The work of both overloads below, inlined into each rather than the one
// calling the other, which would pass the four spans on through the stack
// again.
[[gnu::always_inline]] inline void decide_all(const PredicateEquinox& equinox,
                                              std::span<const OrbitElements> el,
                                              std::span<const double> jd,
                                              std::span<const Vector3> sun, double min_elongation,
                                              std::span<bool> keep, PredicateWork& work) noexcept {
    const std::size_t count = std::min({el.size(), jd.size(), sun.size(), keep.size()});
    const Question question = question_for(min_elongation);
    const Thresholds limits =
        question == Question::threshold ? thresholds_for(min_elongation) : Thresholds{};
    PredicateWork done;
    for (std::size_t first = 0; first < count; first += LANES) {
        const std::size_t lanes = std::min(LANES, count - first);
        if (lanes == LANES) {
            decide_lanes(equinox,
                         {el.subspan(first).first<LANES>(), jd.subspan(first).first<LANES>(),
                          sun.subspan(first).first<LANES>()},
                         lanes, min_elongation, question, limits, keep.data() + first, done);
            continue;
        }
        // A last batch short of LANES: the spare lanes copy its first body.
        std::array<OrbitElements, LANES> lane_el;
        std::array<double, LANES> lane_jd;
        std::array<Vector3, LANES> lane_sun;
        for (std::size_t i = 0; i < LANES; ++i) {
            const std::size_t k = first + (i < lanes ? i : 0);
            lane_el[i] = el[k];
            lane_jd[i] = jd[k];
            lane_sun[i] = sun[k];
        }
        decide_lanes(equinox, {lane_el, lane_jd, lane_sun}, lanes, min_elongation, question, limits,
                     keep.data() + first, done);
    }
    work.bodies += count;
    work.from_elements += done.from_elements;
    work.certified += done.certified;
    work.exact += done.exact;
}

}  // namespace

void elongations_at_least(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                          std::span<const double> jd, std::span<const Vector3> sun,
                          double min_elongation, std::span<bool> keep,
                          PredicateWork& work) noexcept {
    decide_all(equinox, el, jd, sun, min_elongation, keep, work);
}

void elongations_at_least(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                          std::span<const double> jd, std::span<const Vector3> sun,
                          double min_elongation, std::span<bool> keep) noexcept {
    PredicateWork ignored;
    decide_all(equinox, el, jd, sun, min_elongation, keep, ignored);
}

}  // namespace ephem

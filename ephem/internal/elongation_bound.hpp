// The elongation estimate's bound: its proof, term by term, and the
// functions that form each term (not part of the installed library). The
// functions are templates so that the tests evaluate them in long double as
// well as in the estimate's lanes (tests/ephem/elongation_bound_test.cpp).
//
// === What is proved ===========================================================
//
// compute_ephemeris (the exact path) forms the elongation as
// acos(clamp(c_x)) * RAD_TO_DEG, c_x = ((R^2 + D^2) - r^2) / ((R + R) D):
// R the Sun's distance, D the body's geocentric distance and r its radius
// vector, all after one light-time step. The estimate
// (elongation_estimate.cpp) forms a cosine c_e and a bound B; in every lane
// it certifies, |c_e - c_x| <= B. The decision from c_e and B is
// elongation_predicate.cpp's.
//
// === Premises =================================================================
//
// Rounding. u = 2^-53 (U). Every double operation rounds once, to nearest:
// |fl(x) - x| <= u |x|, and <= u/2 for a result below 1 in magnitude (the
// build checks the model, rounding_model.hpp; the predicate checks the
// rounding direction on every call). Results below 2^-1022 round by at most
// 2^-1074 absolutely, far below the absolute u-terms every bound below has.
//
// The C library, over the ranges used (tests/ephem/elementary_functions_test.cpp
// checks each against long double, natively and in the Windows build under
// Wine):
//   sin, cos   within u of the true value on [-70, 70] (one ulp of a value
//              within [-1, 1]); cos on [0, 3.2] also within one ulp, or
//              within 2^-60 where |cos| < 2^-8 (elongation_predicate.cpp)
//   tan        atan(tan(x)) within u of x on [-pi/2, pi/2] (one ulp of tan
//              gives this; near the poles it is the weaker demand)
//   atan       within one ulp (2u for results below 2) on |x| <= 1e25: the
//              true anomaly's atan(factor tan(E/2)) stays below 2.3e24 (the
//              factor sqrt((1 + e) / (1 - e)) at most 2^27 for e < 1, tan of
//              the double nearest pi/2 1.6e16)
//   atan2      within one ulp (4u for results below 4) for |y|, |x| <= 1
//   sqrt       correctly rounded on [2^-1074, 2^55]: the largest argument
//              is the half-angle factor's (1 + e) / (1 - e) <= 2^54
//   acos       within one ulp on [-1, 1]; acos(1) = 0 and
//              fl(acos(-1) RAD_TO_DEG) = 180 (the decision's premises)
//
// The equinox: its obliquity's sine s_obl and cosine c_obl (doubles) have
// |s_obl^2 + c_obl^2 - 1| <= 2u; PredicateEquinox serves no orbit when they
// do not.
//
// === Model ====================================================================
//
// Shared doubles. a, e; the node, inclination and perihelion argument in
// radians (fl(degrees DEG_TO_RAD)); s_obl, c_obl; the mean motion; the mean
// anomaly at jd and its reduction to m in [0, pi] with its flip; the Sun S
// and its distance R; and, once the light-time step is proved, the instant
// t, the mean anomaly then and its reduction: both paths form each by
// calling the same function (shared_steps.hpp: radians_of, mean_motion_of,
// mean_anomaly_at, reduce_mean_anomaly, sun_distance, emission_instant;
// the obliquity's sine and cosine from obliquity_at, obliquity.hpp), whose
// operations on the same doubles give the same bits in a double and in a
// lane, so they are the exact path's own bits.
//
// X(E) = a (cos E - e) P + b sin E Q, b = a sqrt(1 - e^2), P and Q the
// perihelion and semi-latus directions formed in real arithmetic from the
// true sines and cosines of the shared angles and from s_obl, c_obl. The
// exact path's x = r a_x sin(A_x + omega + v) is X(E) in real arithmetic:
// a_x sin(A_x + t) = f cos t + p sin t, r cos v = a (cos E - e),
// r sin v = b sin E. The Gram matrix of P, Q differs from the identity by
// (s_obl^2 + c_obl^2 - 1) times a matrix of norm at most 2, so |X(E)| is
// within 2u r of r = a (1 - e cos E) and |dX/dE| <= a (1 + 2u).
//
// E* is the root of g(E) = E - e sin E = m (g' = 1 - e cos E >= 1 - e);
// E_e the estimate's anomaly (kepler_lanes.hpp), E_x the exact path's (the
// bisection in kepler.cpp, through degrees and back); both carry the flip.
//
// === Terms ====================================================================
//
// Each term: its bound; why it holds; the code that forms it. Norms of
// vectors are Euclidean. "The test" names the test that checks the term on
// its own in tests/ephem/.
//
// Kepler's equation (anomaly_bound)
//   BISECTION_VALUE_ERROR = 3.5u. A bisection step's fl(E - fl(e sin E)) on
//     [0, 3.2] is within it of g(E): the sine u (times e <= 1), the product
//     below 1 u/2, the difference below 4 2u.
//   BISECTION_ROUNDING = 16u. Let E_hi solve g = m + BISECTION_VALUE_ERROR:
//     beyond it every comparison sends the bisection down. After the last
//     step from an E <= E_hi, the iterate lies within D_k + 2u of E_hi (its
//     rounding), and the later steps go down by D_(k+1), ..., D_52 less
//     their roundings: E_53 <= E_hi + D_52 + 2u + W. D_52 = 1.571u. W, the
//     sum of one run's roundings: in one binade an iterate is a multiple of
//     its ulp, so each rounding is that of the step size alone; over any
//     run of the 53 step sizes those sum to below 0.991 ulp in every binade
//     (the test recomputes them), and a run that crosses into another
//     binade adds at most half an ulp of the larger: below 4, W < 8u + 4u.
//     Below E_lo likewise. The test: ExactBisection.
//   DEGREE_ROUND_TRIP = 7u. E_x goes through degrees and back: two
//     roundings of u |E| each and DEG_TO_RAD RAD_TO_DEG = 1 + 0.16u, with
//     |E| <= 3.2.
//   RESIDUAL_ERROR = 11.5u. q = fl(fl(E_e - fl(e sin_e)) - m) is within it
//     of g(E_e) - m: sin_e within CARRIED_SIN_COS_ERROR (5u), the product
//     u/2, the first difference 2u, the second u |q| <= 4u.
//   numerator = q + RESIDUAL_ERROR + BISECTION_VALUE_ERROR.
//   reach = numerator / (1 - e). g' >= 1 - e, so E* lies within
//     (q + RESIDUAL_ERROR) / (1 - e) of E_e, and every E at which the
//     bisection's comparison can err (E_lo to E_hi) within
//     BISECTION_VALUE_ERROR / (1 - e) of E*: all within reach of E_e.
//   slope = (1 - e cos_e) - (e (CARRIED_SIN_COS_ERROR + reach) + 3
//     allowance). On E_e -+ reach, g' >= 1 - e cos E_e - e reach, and cos_e
//     is within CARRIED_SIN_COS_ERROR of cos E_e. The allowance (see
//     SAFETY): 1 - e cos_e is evaluated within 2u, and e
//     (CARRIED_SIN_COS_ERROR + reach) within 2^-16 u.
//   dE = min(numerator / slope, reach) + BISECTION_ROUNDING
//          + DEGREE_ROUND_TRIP
//     bounds |E_e - E*| + |E_x - E*| twice over: the mean value theorem on
//     E_e -+ reach gives (q + RESIDUAL_ERROR) / slope for the first and
//     BISECTION_VALUE_ERROR / slope for the bisection's; g' >= 1 - e gives
//     the same with 1 - e for slope, whose sum is reach. The bisection's own
//     roundings add to either. Where 1 - e is below reach, slope may be
//     near 0 and numerator / slope far above reach: the lesser is taken.
//     The test: KeplerEstimate, ExactBisection.
//   Required: the estimate converged, slope > 0 and reach <= 2^-20. Then
//     dE <= 2^-20 + 23u < 2^-19, which the second-order terms below rest on.
//
// The position at a fixed anomaly (exact_position_rounding,
// estimate_position_rounding; both tested against long double: Positions)
//   rho_x = u (5a + r_x_hi (34 + 2 |omega|)): the exact path's x at its own
//     anomaly against X there, r_x_hi = r + a dE standing for its radius r_x
//     (below).
//     r_x within 2.5ua + u r_x of a (1 - e cos E_x) (cos u, the product
//     below 1 u/2, 1 - e cos E below 2 u, the product by a u r_x). The
//     orbit plane's f, ..., s (a 3 x 2 matrix) within 6.3u (the library's
//     sines and cosines u, the products and differences). Amplitudes 2u relative; atan2 4u; the
//     sums A + omega and + v u (|omega| + pi) and u (|omega| + 2 pi); v:
//     atan 2u doubled, the half-angle factor and its product 3.5u, and tan's
//     u in its argument, which moves the point by 2 b u <= 2ua. Phase
//     errors move the point along r (a_k cos phi_k)_k, of length r (1 + 9u):
//     they count once, not once a coordinate. sin u in each coordinate
//     (sqrt 2 ur), the two products 2ur. Sum 4.5ua + (33.6 + 2 |omega|) ur,
//     r here r_x, and the sum increases with it.
//   r_x_hi = r + a dE (exact_radius_bound): r_x is within 2.5ua + u r_x of
//     a (1 - e cos E_x), which lies within a e |E_x - E_e| <= a dE of
//     a (1 - e cos E_e); the estimate's r is within 6.5ua + ur of that
//     (cos_e CARRIED_SIN_COS_ERROR times a, the product u/2 a, the
//     difference ua, the product by a ur). So r_x (1 - u) <= r (1 + u) +
//     a dE + 9ua, and r_x <= r + a dE + u (9a + 2r) + u (a dE + 9ua + 2ur)
//     (1 + 2u) <= r_x_hi + u (10a + 3r) (the last part below 2^-19 ua +
//     12u^2 (a + r)). rho_x at r_x_hi falls short of rho_x at r_x by at most
//     u^2 (10a + 3r) (34 + 2 |omega|) < 2^-41 u (a + r) (|omega| <= 63),
//     which the round-up of 4.5ua + 33.6 ur to 5ua + 34ur takes.
//   rho_e = u (24a + 33r): the estimate's X_e at E_e against X there. The
//     orbit plane's columns within 4.8u and 12.8u (the polynomial sines and
//     cosines SIN_COS_ERROR, products, differences), so P and Q within 23u
//     each with omega's sine and cosine and three roundings: sqrt 2 23u r
//     for (a (cos E - e), b sin E) of length r. a (cos E - e) within
//     a (CARRIED_SIN_COS_ERROR + 3u), b sin E within
//     a (CARRIED_SIN_COS_ERROR + 4.5u) (b 3.5u relative), three roundings a
//     coordinate 5ua; 1.5ua for second-order terms (below) and for
//     |dX/dE| up to a (1 + 2u).
//   Distances: a geocentric vector fl(S + x) is within u D of S + x, and
//     its length, three squares summed and a square root, within 2.5u D of
//     the vector's; R within 2.5u R of |S|.
//
// Both positions (position_error)
//   e_X = a dE + rho_e + rho_x + 8u D, D the estimate's distance. The
//     estimate's D within a |E_e - E*| + rho_e + 3.5u D of |S + X(E*)|, the
//     exact path's within a |E_x - E*| + rho_x + 3.5u D_x; D_x <= 1.07 D
//     (e_X <= D / 16). So every geocentric distance either path forms, and
//     every point between them and S + X(E*), lies within e_X of D; every
//     radius (the exact path's, |X(E_x)|, the estimate's at E_e) within
//     e_X of the estimate's r (the exact path's within a dE + u (10a + 3r),
//     r_x_hi's derivation, below a dE + rho_e).
//   Required: e_X <= D / 16 (then D_lo >= 15 D / 16 > 0).
//
// The light-time step (light_time_band)
//   B1 = SAFETY (e_X + 2u D), of the first pass. fl(D - B1) and fl(D + B1)
//     round by at most u (D + B1) <= 2u D, so the exact path's D lies
//     between them; D -> fl(jd - fl(D LIGHT_DAYS_PER_AU)) is monotone, so
//     where both ends give the estimate's instant, so does the exact D.
//     The test: LightTimeBand.
//
// The cosine (cosine_bound), with D_lo = D - e_X, D_hi = D + e_X,
// r_hi = r + e_X, R_lo = R (1 - 3u), squares = R^2 + D_hi^2 + r_hi^2:
//   motion = (a dE + rho_e + u D_hi) / D_lo. c(P) = S.P / (|S| |P|) has a
//     gradient of at most 1 / |P|. The estimate's point lies within
//     u D_hi + rho_e + a |E_e - E*| of S + X(E*), the exact path's true
//     point S + X(E_x) within a |E_x - E*|, and |P| >= D_lo between.
//   POINT_COSINE_ERROR = 10u: c_e from its point (cosine_between): the dot
//     product 3u |S| |d|, R and D 2.5u each, their product u, the quotient
//     u. The test: CosineFromItsPoint.
//   exact_sides = K_D (rho_x + 3.5u D_hi) + K_r (2.5ua + 3u r_hi)
//                 + K_R 2.5u R.
//     c_x is f(R, D, r) = (R^2 + D^2 - r^2) / (2 R D) of the exact path's
//     sides, which err against the true sides at E_x by rho_x + 3.5u D_hi
//     (D), 2.5ua + u r + 2u r (r: its rounding and |X| against r) and
//     2.5u R. Over the box D_lo..D_hi, r -+ e_X, R (1 -+ 2.5u) the partial
//     derivatives are at most
//       K_D = (|D^2 + r^2 - R^2| + s) / (2 R_lo D_lo^2)     (d/dD)
//       K_r = r_hi / (R_lo D_lo)                             (d/dr)
//       K_R = (|R^2 + r^2 - D^2| + s) / (2 R_lo^2 D_lo)     (d/dR)
//     with s = 2 e_X (D_hi + r_hi) + 6u R^2 the numerators' spread over the
//     box, plus 4 allowance squares: their own evaluation. (Near a close
//     approach D^2 + r^2 - R^2 is of the order of D: the law of cosines is
//     only as ill-conditioned as the triangle.)
//   exact_quotient = 3u squares / (2 R_lo D_lo) + 3u: (R^2 + D^2) - r^2
//     rounds by at most 3u (R^2 + D^2 + r^2), the denominator and the
//     quotient by u each (|c_x| <= 1 + 3u).
//   B = SAFETY (motion + POINT_COSINE_ERROR + exact_sides + exact_quotient).
//   The test: ElongationEstimate.LiesWithinItsBoundOfTheExactPathsCosine
//   (elongation_estimate_test.cpp, against the exact path's own c_x) and
//   the stress program.
//
// Second-order terms. The figures above are first-order; written out, as
// (k + c u) u, each remainder and the margin that takes it:
//   |dX/dE| <= a (1 + 2u), so each a dE (e_X, motion) stands for
//     a (1 + 2u) dE: 2u a dE < 2^-18 ua (dE < 2^-19), within rho_e's 1.5ua
//     (beside a dE in e_X and in motion).
//   rho_x and rho_e: their sums' own products of roundings, below
//     u^2 (a + r) (70 + 2 |omega|) < 2^-40 u (a + r), within the round-up
//     of 4.5ua + 33.6ur to 5ua + 34ur (with r_x_hi's u-terms, above), and
//     rho_e's 1.5ua.
//   CARRIED_SIN_COS_ERROR: SIN_COS_ERROR + 1.5u + 2^-18 u is below its 2u.
//   c_e from its point, 10u: exactly (3 + 10u) u for the dot product and
//     (1 + u) / ((1 - (2.5 + 6u) u)^2 (1 - u)) - 1 <= (7 + 50u) u for the
//     lengths, their product and the quotient, with |c| <= 1: (10 + 90u) u,
//     9u of the term 10u.
//   The lengths, 2.5u (D, R, and the sides' 3.5u D_hi and 2.5u R):
//     sqrt(1 + (3 + 10u) u) (1 + u) - 1 <= (2.5 + 6u) u, so D's side is
//     within (3.5 + 9u) u D_hi, 2.6u of its term, R's (2.5 + 6u) u R, 2.4u
//     of its term, and R_lo = R (1 - 3u) is below R (1 - (2.5 + 6u) u).
//   |X| against r, 2u r: |X|^2 within 4u r^2 of r^2, |X| within
//     (2 + 2u) u r, u of the term 3u r_hi in K_r.
//   (R^2 + D^2) - r^2 rounds by at most (3 + 10u) u (R^2 + D^2 + r^2): 3.4u
//     of the term 3u squares in exact_quotient, and below the 4 allowance
//     squares in s.
// None exceeds 9u of the term of B it belongs to, so together they are at
// most 9u B (every term of B is positive). B1's remainders (D's 2.5u) lie
// within its 2u D.
//
// The bound's own rounding (SAFETY)
//   SAFETY = 1 + 2^-45 = 1 + 256u. B1 and B are sums, products and
//   quotients of positive terms formed from the shared doubles and q and
//   cos_e. Count k for a computed term x' with x (1 - u)^k <= x' <= x /
//   (1 - u)^k, x its value in real arithmetic: k = 0 for the inputs and for
//   products by powers of 2 (U, 2, 0.5), 1 more for a product by any other
//   constant (3.5u, 10, 33, ...); a sum max(k_x, k_y) + 1 (or
//   (k_x x + k_y y) / (x + y) + 1); a product or quotient k_x + k_y + 1; a
//   min the larger k. Three terms cancel, and the allowances keep the count
//   through them:
//     slope: fl(1 - e cos_e) within 2u of 1 - e cos_e; e (C + reach) is
//       below 2^-19 (reach <= 2^-20 is required) and formed within
//       (1 - u)^6 of it, so within 2^-16 u, and fl(that + 3u) >= e (C +
//       reach) + 2u: so slope' <= slope (1 + u) for slope > 0 (k = 1,
//       upward, which is the way 1 / slope needs).
//     The numerators |D^2 + r^2 - R^2| + s and |R^2 + r^2 - D^2| + s: the
//       difference within (3 + 10u) u squares, which 4u squares' (1 - u)^33
//       covers: the k of the rest of s, plus 1.
//     D_lo = D - e_X, upward (a denominator): e_X <= D / 16 weighs e_X's k
//       by at most 1 / 15 (and D_hi by 1 / 17); e_X' <= D / 16 leaves the
//       real e_X below (1 + 14u) D / 16, within the figures' slack.
//   The longest chain and its counts:
//     numerator 1, 1 / (1 - e) 2, reach 4, e (C + reach) 6, slope 1 (up),
//     1 / slope 2, numerator / slope 4, dE 5, a dE 6, r_x_hi 7,
//     r_x_hi (34 + 2 |omega|) 9, rho_x 10, e_X 12 (B1 14 with the product
//     by SAFETY), r_hi 13, r_hi^2 27, squares 28, s 30 (28 without its
//     allowance), K_D's numerator 30, 1 / D_lo 3, 1 / (2 R_lo D_lo) 6,
//     K_D 41, rho_x + 3.5u D_hi 11, K_D (rho_x + 3.5u D_hi) 53,
//     exact_sides 55, exact_quotient 37, motion 12, the sum 57, the product
//     by SAFETY 58.
//   So B' >= (1 - u)^58 (1 + 256u) B >= (1 + 197u) B, where 9u B takes the
//   second-order terms: SAFETY covers both, with 188u to spare; B1 likewise.
//   The test: Safety, which forms B1 and B from random inputs of the domain
//   in the lanes and in long double with no allowance, and checks the
//   rounding it measures against the count.
//
// Numbers a lane must pass to be certified: the Kepler requirements of
// both passes, e_X <= D / 16 in both, and the light-time proof.

#pragma once

#include <cmath>

#include "ephem/internal/kepler_lanes.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/rounding_model.hpp"

namespace ephem {

inline constexpr double BISECTION_VALUE_ERROR = 3.5 * U;
inline constexpr double BISECTION_ROUNDING = 16 * U;
inline constexpr double DEGREE_ROUND_TRIP = 7 * U;
inline constexpr double RESIDUAL_ERROR = CARRIED_SIN_COS_ERROR + 6.5 * U;
inline constexpr double MAX_REACH = 0x1p-20;  // rad
inline constexpr double POINT_COSINE_ERROR = 10 * U;
inline constexpr double SAFETY = 1 + 0x1p-45;

/// How a bound is evaluated: in doubles with the allowances for two of its
/// three cancellations (the slope, the numerators of K_D and K_R) and SAFETY
/// for the rest (the estimate), or as the value in
/// real arithmetic that those stand for (the tests, in long double).
struct Evaluation {
    double allowance;  // u, or 0
    double safety;     // SAFETY, or 1
};
inline constexpr Evaluation ROUNDED{U, SAFETY};
inline constexpr Evaluation EXACT{0.0, 1.0};

/// The Kepler terms of one pass (see above).
template <typename T>
struct AnomalyBound {
    T reach;      // rad
    T slope;      // lower bound of 1 - e cos E within reach of E_e
    T inv_slope;  // 1 / slope
    T dE;         // rad, bound of |E_e - E*| + |E_x - E*|
};

///   q:               the estimate's residual, |fl(fl(E_e - fl(e sin_e)) - m)|
///   e:               eccentricity
///   cos_e:           the estimate's cosine of E_e
///   inv_one_minus_e: 1 / (1 - e)
template <typename T>
[[gnu::always_inline]] inline AnomalyBound<T> anomaly_bound(const T& q, const T& e, const T& cos_e,
                                                            const T& inv_one_minus_e,
                                                            Evaluation evaluation) noexcept {
    const T numerator = q + (RESIDUAL_ERROR + BISECTION_VALUE_ERROR);
    const T reach = numerator * inv_one_minus_e;
    const T slope =
        (1.0 - e * cos_e) - (e * (CARRIED_SIN_COS_ERROR + reach) + 3.0 * evaluation.allowance);
    const T inv_slope = 1.0 / slope;
    const T dE =
        lesser(numerator * inv_slope, reach) + (BISECTION_ROUNDING + DEGREE_ROUND_TRIP);
    return {reach, slope, inv_slope, dE};
}

/// r_x_hi, AU: the exact path's radius vector at most, but for u-terms that
/// rho_x's round-up takes.
///   a: semimajor axis, AU; dE: the pass's, rad; r: the estimate's radius
///   vector, AU
template <typename T>
[[gnu::always_inline]] inline T exact_radius_bound(const T& a, const T& dE, const T& r) noexcept {
    return r + a * dE;
}

/// rho_x, AU.
///   a: semimajor axis, AU; r_x: the exact path's radius vector or a bound
///   above it (r_x_hi), AU; omega: the perihelion argument, rad
template <typename T>
[[gnu::always_inline]] inline T exact_position_rounding(const T& a, const T& r_x,
                                                        const T& omega) noexcept {
    return U * (5.0 * a + r_x * (34.0 + 2.0 * magnitude(omega)));
}

/// rho_e, AU.
template <typename T>
[[gnu::always_inline]] inline T estimate_position_rounding(const T& a, const T& r) noexcept {
    return U * (24.0 * a + 33.0 * r);
}

/// e_X, AU; D the estimate's geocentric distance.
template <typename T>
[[gnu::always_inline]] inline T position_error(const T& a, const T& dE, const T& rho_e,
                                               const T& rho_x, const T& D) noexcept {
    return a * dE + rho_e + rho_x + 8.0 * U * D;
}

/// B1, AU.
template <typename T>
[[gnu::always_inline]] inline T light_time_band(const T& e_X, const T& D,
                                                Evaluation evaluation) noexcept {
    return evaluation.safety * (e_X + 2.0 * U * D);
}

/// D, AU: the length of the estimate's geocentric vector d (within 2.5u D).
template <typename V>
[[gnu::always_inline]] inline auto length_of(const V& d) noexcept {
    return square_root(d.x * d.x + d.y * d.y + d.z * d.z);
}

/// c_e: the cosine of the angle between the Sun S and the geocentric vector
/// d, R and D their lengths as formed (within 10u of the angle's cosine).
template <typename V, typename T>
[[gnu::always_inline]] inline T cosine_between(const V& S, const V& d, const T& R,
                                               const T& D) noexcept {
    return (S.x * d.x + S.y * d.y + S.z * d.z) / (R * D);
}

/// What the cosine's bound is formed from (the second pass). It refers to
/// the terms rather than holding copies: in the estimate each is eight
/// lanes, and a copy of all of them would go through the stack frame (and
/// keep there the values it was copied from).
template <typename T>
struct CosineTerms {
    const T& a;      // AU
    const T& dE;     // rad
    const T& rho_e;  // AU
    const T& rho_x;  // AU
    const T& e_X;    // AU
    const T& D;      // the estimate's geocentric distance, AU
    const T& r;      // the estimate's radius vector, AU
    const T& R;      // the Sun's distance, AU
};

/// B.
template <typename T>
[[gnu::always_inline]] inline T cosine_bound(const CosineTerms<T>& t,
                                             Evaluation evaluation) noexcept {
    const T D_lo = t.D - t.e_X;
    const T D_hi = t.D + t.e_X;
    const T r_hi = t.r + t.e_X;
    const T R_lo = t.R * (1.0 - 3.0 * U);
    const T R2 = t.R * t.R;
    const T squares = R2 + D_hi * D_hi + r_hi * r_hi;
    const T s = 2.0 * t.e_X * (D_hi + r_hi) + 6.0 * U * R2 + 4.0 * evaluation.allowance * squares;
    const T inv_D_lo = 1.0 / D_lo;
    const T inv_R_lo = 1.0 / R_lo;
    const T half_inv = 0.5 * inv_R_lo * inv_D_lo;  // 1 / (2 R_lo D_lo)
    const T D2 = t.D * t.D;
    const T r2 = t.r * t.r;
    const T K_D = (magnitude(D2 + r2 - R2) + s) * half_inv * inv_D_lo;
    const T K_r = r_hi * inv_R_lo * inv_D_lo;
    const T K_R = (magnitude(R2 + r2 - D2) + s) * half_inv * inv_R_lo;
    const T motion = (t.a * t.dE + t.rho_e + U * D_hi) * inv_D_lo;
    const T exact_sides = K_D * (t.rho_x + 3.5 * U * D_hi) +
                          K_r * (2.5 * U * t.a + 3.0 * U * r_hi) + K_R * (2.5 * U * t.R);
    const T exact_quotient = 3.0 * U * squares * half_inv + 3.0 * U;
    return evaluation.safety * (motion + POINT_COSINE_ERROR + exact_sides + exact_quotient);
}

}  // namespace ephem

// SAFETY on its own: the bound's terms formed in the estimate's lanes, as the
// estimate forms them, are at least the same terms in real arithmetic (long
// double, with no allowance for the evaluation) for inputs anywhere in the
// domain. A SAFETY too small, or a term whose rounding it does not cover,
// fails here. And POINT_COSINE_ERROR, c_e from its point, on its own.
#include "ephem/internal/elongation_bound.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ephem/internal/lanes.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

using ephem::LaneArray;
using ephem::LANES;
using ephem::Vec;

// The inputs of the bound's terms: the Kepler residual and cosine, the
// elements, and the distances of a pass.
struct Inputs {
    double q, e, cos_e, a, omega, D, r, R;
};

Inputs random_inputs(elkard::samples::Random& random) {
    Inputs in;
    const auto log_uniform = [&](double low, double high) {
        return std::exp(random.within(std::log(low), std::log(high)));
    };
    in.e = random.next() % 2 == 0 ? 0.995 * random.unit() : 1.0 - log_uniform(1e-9, 1e-2);
    in.cos_e = random.within(-1.0, 1.0);
    in.q = random.next() % 4 == 0 ? 0.0 : log_uniform(1e-20, 1e-9);
    in.a = log_uniform(1e-3, 2000.0);
    in.omega = random.within(-63.0, 63.0);
    in.r = in.a * (1.0 - in.e * in.cos_e);
    in.R = random.within(0.98, 1.02);
    in.D = random.next() % 4 == 0 ? log_uniform(1e-10, 1e-2) : log_uniform(1e-2, 4000.0);
    return in;
}

template <typename T>
struct Chain {
    T B1;
    T B;
    T slope, reach, e_X;
};

template <typename T>
Chain<T> chain(const T& q, const T& e, const T& cos_e, const T& inv_one_minus_e, const T& a,
               const T& omega, const T& D, const T& r, const T& R, ephem::Evaluation evaluation) {
    const ephem::AnomalyBound<T> k = ephem::anomaly_bound(q, e, cos_e, inv_one_minus_e, evaluation);
    const T rho_e = ephem::estimate_position_rounding(a, r);
    const T rho_x =
        ephem::exact_position_rounding(a, ephem::exact_radius_bound(a, k.dE, r), omega);
    const T e_X = ephem::position_error(a, k.dE, rho_e, rho_x, D);
    return {
        ephem::light_time_band(e_X, D, evaluation),
        ephem::cosine_bound(ephem::CosineTerms<T>{a, k.dE, rho_e, rho_x, e_X, D, r, R}, evaluation),
        k.slope, k.reach, e_X};
}

TEST(Safety, CoversTheBoundsOwnRounding) {
    elkard::samples::Random random{97};
    long double used = 0.0L;  // the largest relative shortfall before SAFETY, in units of u
    int checked = 0;
    for (int batch = 0; batch < 40000; ++batch) {
        Inputs in[LANES];
        LaneArray q, e, cos_e, a, omega, D, r, R;
        for (std::size_t i = 0; i < LANES; ++i) {
            in[i] = random_inputs(random);
            q[i] = in[i].q, e[i] = in[i].e, cos_e[i] = in[i].cos_e, a[i] = in[i].a;
            omega[i] = in[i].omega, D[i] = in[i].D, r[i] = in[i].r, R[i] = in[i].R;
        }
        const auto lanes = [](const LaneArray& x) { return ephem::from_lanes(x); };
        const Vec ev = lanes(e);
        const auto run = [&](ephem::Evaluation evaluation) {
            return chain<Vec>(lanes(q), ev, lanes(cos_e), 1.0 / (1.0 - ev), lanes(a), lanes(omega),
                              lanes(D), lanes(r), lanes(R), evaluation);
        };
        const Chain<Vec> rounded = run(ephem::ROUNDED);
        const Chain<Vec> plain = run({ephem::U, 1.0});  // the same without SAFETY
        const LaneArray B1 = ephem::to_lanes(rounded.B1), B = ephem::to_lanes(rounded.B),
                        B1_plain = ephem::to_lanes(plain.B1), B_plain = ephem::to_lanes(plain.B),
                        slope = ephem::to_lanes(rounded.slope),
                        reach = ephem::to_lanes(rounded.reach), e_X = ephem::to_lanes(rounded.e_X);
        for (std::size_t i = 0; i < LANES; ++i) {
            if (!(slope[i] > 0.0 && reach[i] <= ephem::MAX_REACH && e_X[i] <= D[i] / 16.0))
                continue;
            const Inputs& x = in[i];
            const long double le = x.e;
            const Chain<long double> exact = chain<long double>(
                x.q, le, x.cos_e, 1.0L / (1.0L - le), x.a, x.omega, x.D, x.r, x.R, ephem::EXACT);
            ++checked;
            EXPECT_GE(B1[i], exact.B1) << "a " << x.a << " e " << x.e << " D " << x.D;
            EXPECT_GE(B[i], exact.B) << "a " << x.a << " e " << x.e << " D " << x.D;
            used = std::max({used, (exact.B1 / B1_plain[i] - 1.0L) / ephem::U,
                             (exact.B / B_plain[i] - 1.0L) / ephem::U});
        }
    }
    std::printf("SAFETY: %d bounds checked; their rounding used at most %.1Lfu of SAFETY's %.0fu\n",
                checked, used, (ephem::SAFETY - 1.0) / ephem::U);
    EXPECT_GT(checked, 100000);
    // The proof's count of the longest chain of roundings (elongation_bound.hpp).
    EXPECT_LE(used, 58.0L);
}

// POINT_COSINE_ERROR on its own: c_e against the cosine of the angle between the
// same two vectors in long double, the Sun at its distances, the body's
// geocentric vector of every length and direction, LANES at a time.
TEST(CosineFromItsPoint, IsWithinItsBound) {
    elkard::samples::Random random{61};
    long double worst = 0.0L;  // in units of u
    for (int batch = 0; batch < 100000; ++batch) {
        LaneArray sx, sy, sz, dx, dy, dz;
        for (std::size_t i = 0; i < LANES; ++i) {
            const auto direction = [&](double size, double& x, double& y, double& z) {
                const double lat = std::asin(random.within(-1.0, 1.0));
                const double lon = random.within(-3.14159, 3.14159);
                x = size * std::cos(lat) * std::cos(lon);
                y = size * std::cos(lat) * std::sin(lon);
                z = size * std::sin(lat);
            };
            direction(random.within(0.98, 1.02), sx[i], sy[i], sz[i]);
            direction(std::exp(random.within(std::log(1e-6), std::log(4000.0))), dx[i], dy[i],
                      dz[i]);
        }
        const ephem::Vec3 S{ephem::from_lanes(sx), ephem::from_lanes(sy), ephem::from_lanes(sz)};
        const ephem::Vec3 d{ephem::from_lanes(dx), ephem::from_lanes(dy), ephem::from_lanes(dz)};
        const Vec R = ephem::sun_distance(S);
        const LaneArray c = ephem::to_lanes(ephem::cosine_between(S, d, R, ephem::length_of(d)));
        for (std::size_t i = 0; i < LANES; ++i) {
            const long double dot = static_cast<long double>(sx[i]) * dx[i] +
                                    static_cast<long double>(sy[i]) * dy[i] +
                                    static_cast<long double>(sz[i]) * dz[i];
            const long double s2 = static_cast<long double>(sx[i]) * sx[i] +
                                   static_cast<long double>(sy[i]) * sy[i] +
                                   static_cast<long double>(sz[i]) * sz[i];
            const long double d2 = static_cast<long double>(dx[i]) * dx[i] +
                                   static_cast<long double>(dy[i]) * dy[i] +
                                   static_cast<long double>(dz[i]) * dz[i];
            const long double error = std::fabs(c[i] - dot / std::sqrt(s2 * d2)) / ephem::U;
            worst = std::max(worst, error);
        }
    }
    std::printf("c_e from its point: within %.2Lfu (bound %.0fu)\n", worst,
                ephem::POINT_COSINE_ERROR / ephem::U);
    EXPECT_LE(worst * ephem::U, ephem::POINT_COSINE_ERROR);
}

}  // namespace

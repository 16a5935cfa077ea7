// Cost of the three steps of one elongation: the Kepler solution (twice per
// ephemeris), the Sun's position (once) and the whole ephemeris.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/kepler.hpp"

namespace {

constexpr double EPOCH = 2459800.5;  // 2022 August 9.0

// The inputs change from call to call so that nothing can be hoisted.
void BM_eccentric_anomaly(benchmark::State& state) {
    double mean_anomaly = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephem::eccentric_anomaly(mean_anomaly, 0.2));
        mean_anomaly = mean_anomaly < 360.0 ? mean_anomaly + 0.731 : -360.0;
    }
}
BENCHMARK(BM_eccentric_anomaly);

void BM_sun_equatorial_rectangular(benchmark::State& state) {
    double jd = EPOCH;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephem::sun_equatorial_rectangular(jd, ephem::ELEMENTS_EQUINOX_JD));
        jd += 0.37;
    }
}
BENCHMARK(BM_sun_equatorial_rectangular);

ephem::OrbitElements ceres() {
    const double a = 2.76661904;
    const double mean_motion = ephem::GAUSS_DEG_PER_DAY / (a * std::sqrt(a));
    return {
        .semimajor_axis = a,
        .eccentricity = 0.07863576,
        .inclination = 10.586795,
        .arg_perihelion = 73.531625,
        .node = 80.266436,
        .equinox_jd = ephem::ELEMENTS_EQUINOX_JD,
        .perihelion_jd = EPOCH - 334.32717 / mean_motion,
    };
}

void BM_compute_ephemeris(benchmark::State& state) {
    const ephem::OrbitElements el = ceres();
    double jd = EPOCH;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephem::compute_ephemeris(el, jd));
        jd += 0.37;
    }
}
BENCHMARK(BM_compute_ephemeris);

// The same with the Sun computed once, as for many orbits at one instant.
void BM_compute_ephemeris_given_sun(benchmark::State& state) {
    ephem::OrbitElements el = ceres();
    const ephem::Vector3 sun = ephem::sun_equatorial_rectangular(EPOCH, el.equinox_jd);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ephem::compute_ephemeris(el, EPOCH, sun));
        el.perihelion_jd += 0.37;
    }
}
BENCHMARK(BM_compute_ephemeris_given_sun);

}  // namespace

BENCHMARK_MAIN();

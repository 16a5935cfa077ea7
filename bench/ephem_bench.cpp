// Cost of the three steps of one elongation: the Kepler solution (twice per
// ephemeris), the Sun's position (once) and the whole ephemeris; and of the
// keep-or-drop predicate that mostly does without them.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "ephem/calendar.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/kepler.hpp"

namespace {

constexpr double EPOCH = 2459800.5;  // 2022 August 9.0
constexpr double EQUINOX = ephem::JANUARY_1_2000_JD;  // the tool's catalogue's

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
        benchmark::DoNotOptimize(ephem::sun_equatorial_rectangular(jd, EQUINOX));
        jd += 0.37;
    }
}
BENCHMARK(BM_sun_equatorial_rectangular);

ephem::OrbitElements ceres() {
    const double a = 2.76661904;
    return {
        .semimajor_axis = a,
        .eccentricity = 0.07863576,
        .inclination = 10.586795,
        .arg_perihelion = 73.531625,
        .node = 80.266436,
        .equinox_jd = EQUINOX,
        .perihelion_jd = ephem::time_of_perihelion(EPOCH, 334.32717, a),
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

// Orbits decided at 30 degrees, the Sun given, as many at a time as the
// tool hands over; items are orbits.
void BM_elongations_at_least(benchmark::State& state) {
    constexpr std::size_t BODIES = 8;
    std::array<ephem::OrbitElements, BODIES> el;
    std::array<double, BODIES> jd;
    std::array<ephem::Vector3, BODIES> sun;
    for (std::size_t i = 0; i < BODIES; ++i) {
        el[i] = ceres();
        el[i].eccentricity = 0.02 + 0.05 * static_cast<double>(i);
        jd[i] = EPOCH + 41.0 * static_cast<double>(i);
        sun[i] = ephem::sun_equatorial_rectangular(jd[i], el[i].equinox_jd);
    }
    const ephem::PredicateEquinox equinox(EQUINOX);
    std::array<bool, BODIES> keep{};
    for (auto _ : state) {
        ephem::elongations_at_least(equinox, el, jd, sun, 30.0, keep);
        benchmark::DoNotOptimize(keep);
        for (ephem::OrbitElements& e : el) e.perihelion_jd += 0.37;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BODIES));
}
BENCHMARK(BM_elongations_at_least);

}  // namespace

BENCHMARK_MAIN();

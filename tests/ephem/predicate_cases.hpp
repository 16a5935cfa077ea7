// Orbits where the elongation predicate and its estimate are least sure, for
// their tests: the domain's edges, bodies on the Sun-Earth line, a light-time
// instant on a rounding boundary, ordinary orbits over a few synodic periods,
// elements that are not numbers and close approaches, each with what the
// estimate must make of it.
#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/time_arguments.hpp"
#include "tests/support/orbit_samples.hpp"

namespace elkard::cases {

using samples::ELEMENTS_EQUINOX_JD;
using samples::with_mean_anomaly;

// What the estimate must do with a case (the catalogue's equinox served).
enum class Expect {
    certified,  // in the domain, every step proved
    unproved,   // the elements and the Sun in the domain (in_domain), but a
                // step's own limit fails (the mean anomaly's size, a Kepler
                // proof, the light-time proof): the exact path
    outside     // the elements or the Sun outside the domain
};

struct EdgeCase {
    std::string what;
    ephem::OrbitElements el;
    double jd;
    Expect expect;
};

inline constexpr double EPOCH_2022 = 2459800.5;  // 2022 Aug 9

// A body at a heliocentric position, moving as the Earth does.
inline EdgeCase placed(const std::string& what, ephem::Vector3 position, double jd) {
    return {what, samples::elements_from_state(position, samples::earth_at(jd).velocity, jd), jd,
            Expect::certified};
}

// An orbit whose light-time subtraction jd - tau lies on the boundary between
// two doubles: the perihelion argument is bisected between two values whose
// instants differ.
inline EdgeCase light_time_on_a_boundary() {
    const auto instant = [](double w) {
        const ephem::OrbitElements el =
            with_mean_anomaly(3.1, 0.2, 12.0, w, 40.0, 80.0, EPOCH_2022);
        return EPOCH_2022 - ephem::compute_ephemeris(el, EPOCH_2022).geometric_light_time;
    };
    double low = 10.0;
    double high = 10.0 + 1e-6;
    while (instant(low) == instant(high)) high += 1e-6;
    for (int i = 0; i < 60 && std::nextafter(low, high) != high; ++i) {
        const double mid = (low + high) / 2;
        (instant(mid) == instant(low) ? low : high) = mid;
    }
    return {"light-time on a rounding boundary",
            with_mean_anomaly(3.1, 0.2, 12.0, high, 40.0, 80.0, EPOCH_2022), EPOCH_2022,
            Expect::unproved};
}

inline std::vector<EdgeCase> edge_cases() {
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    const ephem::Vector3 earth = samples::earth_at(EPOCH_2022).position;
    const auto along_sun_line = [&](double k) {  // heliocentric, k times the Earth's
        return ephem::Vector3{earth.x * k, earth.y * k, earth.z * k};
    };
    const auto in = [](double a, double e, double i, double w, double node, double m) {
        return with_mean_anomaly(a, e, i, w, node, m, EPOCH_2022);
    };
    using enum Expect;
    std::vector<EdgeCase> cases = {
        {"Ceres", in(2.7666, 0.0786, 10.587, 73.53, 80.27, 334.33), EPOCH_2022, certified},
        {"largest bound: a 2000, e 0.995, angles 3600",
         in(2000.0, 0.995, 3600.0, -3600.0, 3600.0, 0.01), EPOCH_2022, certified},
        {"a 2000 at aphelion", in(2000.0, 0.9, 33.0, 100.0, 20.0, 180.0), EPOCH_2022, certified},
        {"a just above 2000", in(2000.000001, 0.5, 3.0, 10.0, 20.0, 30.0), EPOCH_2022, outside},
        {"e 0.995 at perihelion", in(1.5, 0.995, 5.0, 10.0, 20.0, 1e-7), EPOCH_2022, certified},
        {"e 0.9999 near perihelion", in(1.5, 0.9999, 5.0, 10.0, 20.0, 1e-3), EPOCH_2022, certified},
        {"a 0.3", in(0.3, 0.1, 5.0, 10.0, 20.0, 250.0), EPOCH_2022, certified},
        {"a 0.01, near the Sun", in(0.01, 0.3, 5.0, 10.0, 20.0, 250.0), EPOCH_2022, certified},
        {"angles just beyond 3600", in(2.5, 0.1, 3600.0001, 30.0, 80.0, 10.0), EPOCH_2022, outside},
        {"a far epoch", with_mean_anomaly(2.5, 0.1, 5.0, 30.0, 80.0, 10.0, 5e6), 5e6, certified},
        placed("beyond the Earth, opposite the Sun", along_sun_line(1.5), EPOCH_2022),
        placed("between the Earth and the Sun", along_sun_line(0.5), EPOCH_2022),
        placed("behind the Sun", along_sun_line(-1.2), EPOCH_2022),
        light_time_on_a_boundary(),
        {"e exactly 1", in(2.5, 1.0, 5.0, 30.0, 80.0, 10.0), EPOCH_2022, outside},
        {"e above 1", in(2.5, 1.2, 5.0, 30.0, 80.0, 10.0), EPOCH_2022, outside},
        {"negative e", in(2.5, -0.5, 5.0, 30.0, 80.0, 10.0), EPOCH_2022, outside},
        {"negative a",
         {-1.0, 0.1, 5.0, 30.0, 80.0, ELEMENTS_EQUINOX_JD, EPOCH_2022 - 100.0},
         EPOCH_2022,
         outside},
        {"zero a",
         {0.0, 0.1, 5.0, 30.0, 80.0, ELEMENTS_EQUINOX_JD, EPOCH_2022},
         EPOCH_2022,
         outside},
        {"huge angle", in(2.5, 0.1, 5.0, 1e20, 80.0, 10.0), EPOCH_2022, outside},
        {"infinite node", in(2.5, 0.1, 5.0, 30.0, INF, 10.0), EPOCH_2022, outside},
        {"mean anomaly beyond 1e7 degrees", in(2.5, 0.1, 5.0, 30.0, 80.0, 1.0001e7), EPOCH_2022,
         unproved},
        {"huge mean anomaly", in(2.5, 0.1, 5.0, 30.0, 80.0, 1e300), EPOCH_2022, unproved},
        {"another equinox",
         {2.5, 0.1, 5.0, 30.0, 80.0, ephem::J2000_JD, EPOCH_2022 - 300.0},
         EPOCH_2022,
         outside},
    };
    // Ordinary orbits over a few synodic periods.
    const ephem::OrbitElements ordinary[] = {
        in(2.3617, 0.0888, 7.142, 151.2, 103.81, 20.0),
        in(1.4581, 0.2227, 10.83, 178.9, 304.3, 250.0),
        in(5.2, 0.45, 162.0, 30.0, 200.0, 100.0),
        in(0.62, 0.3, 24.0, 300.0, 15.0, 10.0),
        in(3.0, 0.0, 35.0, 0.0, 60.0, 45.0),
    };
    for (const ephem::OrbitElements& el : ordinary) {
        for (int k = 0; k < 8; ++k) {
            const double jd = EPOCH_2022 - 1500.0 + 385.25 * k;
            cases.push_back({"ordinary orbit at " + std::to_string(jd), el, jd, certified});
        }
    }
    // Values that are not numbers, field by field, and in the date.
    for (const double value : {NaN, INF, -INF}) {
        const std::string which = std::isnan(value) ? "not a number" : "infinite";
        for (const auto& [name, field] : {std::pair{"a", &ephem::OrbitElements::semimajor_axis},
                                          std::pair{"e", &ephem::OrbitElements::eccentricity},
                                          std::pair{"i", &ephem::OrbitElements::inclination},
                                          std::pair{"equinox", &ephem::OrbitElements::equinox_jd},
                                          std::pair{"T", &ephem::OrbitElements::perihelion_jd}}) {
            EdgeCase c = cases.front();
            c.el.*field = value;
            c.what = std::string(name) + " " + which;
            // The time of perihelion reaches the domain through the mean
            // anomaly only, which the estimate checks itself.
            c.expect = field == &ephem::OrbitElements::perihelion_jd ? unproved : outside;
            cases.push_back(c);
        }
        EdgeCase c = cases.front();
        c.jd = value;
        c.what = "date " + which;
        c.expect = outside;  // its Sun is not a number
        cases.push_back(c);
    }
    // Close approaches down to 1e-5 AU, built from a position and a velocity,
    // and perihelion passages at e near 0.995 within 0.01 AU.
    samples::Random random{11};
    for (const double distance : {1e-2, 1e-3, 1e-4, 1e-5}) {
        for (int k = 0; k < 3; ++k) {
            const samples::OrbitAt o =
                samples::close_approach(random, EPOCH_2022 + 37.0 * k, distance, 0.003);
            cases.push_back(
                {"close approach at " + std::to_string(distance) + " AU", o.el, o.jd, certified});
        }
    }
    for (int k = 0; k < 4; ++k) {
        const samples::OrbitAt o =
            samples::perihelion_near_the_earth(random, EPOCH_2022 + 11.0 * k, 0.01);
        cases.push_back({"perihelion within 0.01 AU, e " + std::to_string(o.el.eccentricity), o.el,
                         o.jd, certified});
    }
    return cases;
}

// The Sun each case needs, as the predicate's callers hand it over.
inline ephem::Vector3 sun_of(const EdgeCase& c) {
    return ephem::sun_equatorial_rectangular(c.jd, c.el.equinox_jd);
}

}  // namespace elkard::cases

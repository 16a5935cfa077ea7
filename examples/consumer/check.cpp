// Known elongations, computed through the installed library exactly as a
// user's program would: a body on a degenerate orbit, whose answer follows
// from geometry alone, and a real asteroid against a reference value.
#include <cmath>
#include <cstdio>

#include <ephem/calendar.hpp>
#include <ephem/ephemeris.hpp>

namespace {

// Elements as an orbit database gives them (angles in degrees, referred to
// the ecliptic and equinox of J2000.0, mean anomaly at the epoch), turned into
// the library's OrbitElements by way of the time of perihelion.
struct DatabaseOrbit {
    double semimajor_axis;  // AU
    double eccentricity;
    double inclination;
    double arg_perihelion;
    double node;
    double mean_anomaly;
    double epoch_jd;
};

ephem::OrbitElements to_elements(const DatabaseOrbit& orbit) {
    return {
        .semimajor_axis = orbit.semimajor_axis,
        .eccentricity = orbit.eccentricity,
        .inclination = orbit.inclination,
        .arg_perihelion = orbit.arg_perihelion,
        .node = orbit.node,
        .equinox_jd = ephem::julian_day(2000, 1, 1.0),
        .perihelion_jd =
            ephem::time_of_perihelion(orbit.epoch_jd, orbit.mean_anomaly, orbit.semimajor_axis),
    };
}

int failures = 0;
int passes = 0;

void expect(bool ok, const char* what, double got) {
    if (ok) {
        ++passes;
    } else {
        ++failures;
        std::printf("FAILED: %s (got %.12f)\n", what, got);
    }
}

}  // namespace

int main() {
    const double epoch = ephem::julian_day(2022, 8, 9.0);

    // A zero semimajor axis puts the body at the centre of the Sun, so Sun and
    // body are seen in the same direction: the elongation is exactly 0.
    {
        const DatabaseOrbit at_sun{0.0, 0.1, 10.0, 20.0, 30.0, 40.0, epoch};
        const double elongation = ephem::elongation_at(epoch, to_elements(at_sun));
        expect(elongation == 0.0, "a body at the Sun has elongation 0", elongation);
    }

    // (1) Ceres at the epoch of its elements, 2022 August 9.0 (JD 2459800.5),
    // some 18 days after its conjunction with the Sun. The reference was
    // computed once with this library. An independent estimate (a
    // low-precision solar longitude, precessed to J2000.0 and freed of
    // aberration, with Kepler's equation solved by Newton's method and one
    // light-time step) gives 10.527 degrees, the same to within the 0.01
    // degree that solar formula is good for.
    {
        const DatabaseOrbit ceres{2.76661904, 0.07863576, 10.586795, 73.531625,
                                  80.266436,  334.327170, epoch};
        const double reference = 10.5303897696669;  // degrees
        const double elongation = ephem::elongation_at(epoch, to_elements(ceres));
        expect(std::fabs(elongation - reference) < 1e-9,
               "Ceres on 2022-08-09.0 matches its reference elongation", elongation);
    }

    std::printf("%d passed, %d failed\n", passes, failures);
    return failures == 0 ? 0 : 1;
}

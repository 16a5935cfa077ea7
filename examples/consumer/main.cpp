// The solar elongation of (1) Ceres at the epoch of its orbital elements,
// computed with elkard's ephemeris library. The README shows this file whole;
// a test keeps the two the same.
#include <cstdio>

#include <ephem/calendar.hpp>
#include <ephem/ephemeris.hpp>

int main() {
    // Osculating elements, epoch 2022 August 9.0, ecliptic and equinox of
    // 2000 January 1.0 (the equinox elkard's catalogue takes).
    const double a = 2.76661904;             // semimajor axis, AU
    const double mean_anomaly = 334.327170;  // degrees, at the epoch
    const double epoch = ephem::julian_day(2022, 8, 9.0);

    const ephem::OrbitElements ceres{
        .semimajor_axis = a,
        .eccentricity = 0.07863576,
        .inclination = 10.586795,    // degrees
        .arg_perihelion = 73.531625, // degrees
        .node = 80.266436,           // degrees
        .equinox_jd = ephem::julian_day(2000, 1, 1.0),
        .perihelion_jd = ephem::time_of_perihelion(epoch, mean_anomaly, a),
    };
    std::printf("Ceres, 2022-08-09.0: elongation %.4f degrees\n",
                ephem::elongation_at(epoch, ceres));
}

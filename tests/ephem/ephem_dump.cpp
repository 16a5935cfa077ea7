// Prints the library's results for a spread of inputs, one value a line, in
// hexadecimal floating point. Built once without and once with optimisation;
// the two outputs must be identical (see compare_outputs.cmake).
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>

#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/earth_series.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/kepler.hpp"
#include "ephem/time_arguments.hpp"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double ELEMENTS_EQUINOX_JD = ephem::JANUARY_1_2000_JD;  // the tool's catalogue's equinox

// Every bit of a number counts; not-a-number is printed as one token, since
// its sign and payload carry no result.
void put(const char* label, double v) {
    if (std::isnan(v)) {
        std::printf("%s nan\n", label);
    } else {
        // %a writes the stored binary value without decimal rounding, so a difference in the last
        // bit shows in the text. It also keeps the sign of zero: 0.0 prints as 0x0p+0 and -0.0 as
        // -0x0p+0.
        std::printf("%s %a\n", label, v);
    }
}

// A heading line, then one line a component through the scalar overload. The leading space in the
// component labels sets them apart from headings, as it does for the numbered fields of a result.
void put(const char* label, ephem::Vector3 v) {
    std::printf("%s:\n", label);
    put(" x", v.x);
    put(" y", v.y);
    put(" z", v.z);
}

void put(const char* label, const ephem::EphemerisResult& r) {
    std::printf("%s:\n", label);
    // The fields in their order; bit_cast checks that there are 18 doubles.
    const auto fields = std::bit_cast<std::array<double, 18>>(r);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        // Room for the space, the at most 20 digits of a 64-bit count and the terminator, 22
        // characters in all.
        char name[24];
        std::snprintf(name, sizeof name, " %zu", k + 1);
        put(name, fields[k]);
    }
}

// Shared by the calendar and Kepler dumps. Both signs of zero and of infinity are here because a
// function may treat them differently and %a shows it.
const double special[] = {0.0, -0.0, 1e-300, -1e-300, 1.0, -1.0, 1e300, -1e300, INF, -INF, NaN};

void dump_calendar() {
    const int years[] = {INT_MIN, -4713, -1,   0,    1582,    1600,   1900,
                         1957,    2000,  2024, 2100, 1000000, INT_MAX};
    // Months outside 1 to 12 and the ends of int are deliberate: the values need not mean a date,
    // only come out the same in both builds. The three lists give 13 * 11 * 6 = 858 lines.
    const int months[] = {INT_MIN, -1, 0, 1, 2, 3, 10, 12, 13, 14, INT_MAX};
    const double days[] = {0.0, 1.0, 4.81, 15.5, 31.999, -2.25};
    for (int y : years) {
        for (int m : months) {
            for (double d : days) {
                // No newline here: the empty label passed to put adds a space, the value and the
                // line's end.
                std::printf("julian_day(%d, %d, %a)", y, m, d);
                put("", ephem::julian_day(y, m, d));
            }
        }
    }
    // Both signs around the truncation of a fraction, then the ends of int: 2147483647.9 still
    // truncates to INT_MAX, while 2147483648.0 is one past it.
    const double xs[] = {2.7,          2.0,           -0.5,         -2.0,          -2.5,
                         2147483647.9, -2147483647.5, 2147483648.0, -2147483648.0, 7.25e9};
    for (double x : xs) {
        std::printf("int_part(%a) %d\n", x, ephem::int_part(x));
    }
    for (double x : special) {
        std::printf("int_part(%a) %d\n", x, ephem::int_part(x));
    }
    // The step has no exact binary form, so x gathers rounding and takes on varied low bits. It is
    // printed too, which tells a change in x itself from a change in the functions.
    for (double x = -1000.0; x <= 1000.0; x += 13.37) {
        std::printf("x %a", x);
        put(" deg", ephem::normalize_degrees(x));
        // 15 degrees make an hour, so the hours run over about -66.7 to 66.7, more than two turns
        // either way.
        put(" hours", ephem::normalize_hours(x / 15.0));
        put(" fold", ephem::fold_latitude(x));
    }
    for (double x : special) {
        put("normalize_degrees", ephem::normalize_degrees(x));
        put("fold_latitude", ephem::fold_latitude(x));
    }
}

void dump_sun() {
    const double dates[] = {2451545.0, 2451544.5, 2448908.5, 2459800.5, 2415020.5, 2305447.5,
                            2816787.5, 1e7,       -1e7,      NaN,       INF};
    for (double jd : dates) {
        std::printf("jd %a\n", jd);
        put("earth_longitude", ephem::earth_longitude(jd));
        put("earth_latitude", ephem::earth_latitude(jd));
        put("earth_radius", ephem::earth_radius(jd));
        put("mean_obliquity", ephem::mean_obliquity(jd));
        put("sun_ecliptic_rectangular", ephem::sun_ecliptic_rectangular(jd));
        put("vsop_to_fk5", ephem::vsop_to_fk5(ephem::sun_ecliptic_rectangular(jd)));
        // A fixed vector of nearly unit length, so this line depends on the date and the
        // precession alone and not on the Sun's series.
        put("precess_rectangular", ephem::precess_rectangular(ephem::Vector3{0.3, -0.8, 0.52}, jd));
        put("sun_equatorial_rectangular(J2000)",
            ephem::sun_equatorial_rectangular(jd, ephem::J2000_JD));
        put("sun_equatorial_rectangular(elements)",
            ephem::sun_equatorial_rectangular(jd, ELEMENTS_EQUINOX_JD));
    }
}

void dump_kepler() {
    const double eccentricities[] = {0.0, 0.1, 0.5, 0.9, 0.999, 1.0, 2.0, -0.3, NaN};
    for (double e : eccentricities) {
        // 11.125 is 89/8, exact in binary, so each m is exact. The range passes two full turns
        // either way, beyond -720 and 720.
        for (double m = -725.0; m <= 725.0; m += 11.125) {
            std::printf("eccentric_anomaly(%a, %a)", m, e);
            put("", ephem::eccentric_anomaly(m, e));
        }
        for (double m : special) {
            std::printf("eccentric_anomaly(%a, %a)", m, e);
            put("", ephem::eccentric_anomaly(m, e));
        }
    }
}

void dump_ephemeris() {
    using ephem::OrbitElements;
    const double epoch = 2459800.5;
    // Positional, in the order a, e, inclination, argument of perihelion, node, equinox,
    // perihelion date. The eighth and ninth rows are the exact opposition and conjunction orbits
    // of ephemeris_test.cpp and need all their digits. The two rows with a = 0 differ in the days
    // since perihelion at the epoch, 3 and 0: times an infinite mean motion, that is infinity in
    // one and not-a-number in the other.
    const OrbitElements orbits[] = {
        {2.76661904, 0.07863576, 10.586795, 73.531625, 80.266436, ELEMENTS_EQUINOX_JD, 2459966.1},
        {2.3617, 0.0888, 7.142, 151.2, 103.81, ELEMENTS_EQUINOX_JD, 2459700.0},
        {1.4581, 0.2227, 10.83, 178.9, 304.3, ELEMENTS_EQUINOX_JD, 2459900.0},
        {2.2091404, 0.8502196, 11.94524, 186.23352, 334.75006, 2451545.0, 2448193.04502},
        {17.8, 0.967, 162.2, 111.3, 58.4, ELEMENTS_EQUINOX_JD, 2446470.5},
        {0.62, 0.3, 24.0, 300.0, 15.0, ELEMENTS_EQUINOX_JD, 2459790.0},
        {3.0, 0.0, 35.0, 0.0, 60.0, ELEMENTS_EQUINOX_JD, epoch},
        {2.0, 0.0, 0.0019431796401880785, 96.112076207016031, 220.0, ELEMENTS_EQUINOX_JD, epoch},
        {3.0, 0.0, 0.0019431796401793834, 276.11448885026061, 220.0, ELEMENTS_EQUINOX_JD, epoch},
        // Outside the elliptic domain and non-numeric.
        {0.0, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {0.0, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch},
        {2.5, 1.0, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {2.5, 1.5, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {-1.0, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {NaN, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {INF, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {2.5, NaN, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {2.5, 0.1, NaN, INF, -INF, ELEMENTS_EQUINOX_JD, epoch - 3.0},
        {2.5, 0.1, 10.0, 20.0, 30.0, NaN, epoch - 3.0},
        {2.5, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, NaN},
        {2.5, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, INF},
        {2.5, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, -INF},
    };
    const double dates[] = {epoch, epoch - 400.25, epoch + 1234.5, 2451545.0, 2448170.5, NaN};
    for (const OrbitElements& el : orbits) {
        for (double jd : dates) {
            std::printf("orbit a %a e %a jd %a\n", el.semimajor_axis, el.eccentricity, jd);
            put("compute_ephemeris", ephem::compute_ephemeris(el, jd));
            // The date comes first here, the elements first in compute_ephemeris.
            put("elongation_at", ephem::elongation_at(jd, el));
        }
    }
    // By the law of cosines the first two quotients round to just outside [-1, 1], the fourth is 0
    // / 0 and the last is minus infinity.
    const double sides[][3] = {
        {0.1, 0.3, 0.4}, {0.1, 1.1, 1.0}, {3.0, 4.0, 5.0}, {0.0, 1.0, 1.0}, {1.0, 1.0, INF}};
    for (const auto& s : sides) {
        put("triangle_angle", ephem::triangle_angle(s[0], s[1], s[2]));
    }
}

}  // namespace

// Returns 0 whatever was printed: the verdict lies in comparing the two outputs, so the calls must
// stay in one fixed order in both builds.
int main() {
    dump_calendar();
    dump_sun();
    dump_kepler();
    dump_ephemeris();
    return 0;
}

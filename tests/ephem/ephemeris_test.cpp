// The ephemeris against a published comet position and against identities
// that a second, vector route through the same geometry must satisfy; the
// degenerate orbits; the angles at opposition and conjunction.
#include "ephem/ephemeris.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/frames.hpp"
#include "ephem/time_arguments.hpp"
#include "tests/support/orbit_samples.hpp"

namespace {

using ephem::compute_ephemeris;
using ephem::DEG_TO_RAD;
using ephem::EphemerisResult;
using ephem::OrbitElements;
using ephem::RAD_TO_DEG;
using ephem::Vector3;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
using elkard::samples::ELEMENTS_EQUINOX_JD;  // the tool's catalogue's, 0h on 2000 January 1

// --- vectors, computed the long way round --------------------------------

Vector3 add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 negate(Vector3 a) { return {-a.x, -a.y, -a.z}; }
double dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vector3 a) { return std::sqrt(dot(a, a)); }
Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Angle between two directions, degrees; accurate near 0 and 180 too.
double angle_between(Vector3 a, Vector3 b) {
    // The cross product's length is |a||b| sin and the dot product |a||b| cos, so the common
    // factor drops out and neither vector need be normalised. The first argument is never
    // negative, which keeps the result within 0 to 180: perpendicular unit vectors give atan2(1,
    // 0), 90 degrees.
    return std::atan2(length(cross(a, b)), dot(a, b)) * RAD_TO_DEG;
}

Vector3 helio_equatorial(const EphemerisResult& r) {
    return {r.helio_eq_x, r.helio_eq_y, r.helio_eq_z};
}
Vector3 helio_ecliptic(const EphemerisResult& r) {
    return {r.helio_ecl_x, r.helio_ecl_y, r.helio_ecl_z};
}

// --- sample orbits -------------------------------------------------------

using elkard::samples::with_mean_anomaly;

constexpr double EPOCH = 2459800.5;  // 2022 August 9.0

// An orbit with the name that failure messages print.
struct Sample {
    const char* name;
    OrbitElements el;
};

// Built on the first call and kept until the program ends, so the reference stays valid. The
// degenerate tests copy front() and spoil one field of it, so the first entry must remain an
// ordinary elliptic orbit. Encke is given by its perihelion date; the others have theirs worked
// out from a mean anomaly at EPOCH.
const std::vector<Sample>& samples() {
    static const std::vector<Sample> list = {
        {"Ceres", with_mean_anomaly(2.76661904, 0.07863576, 10.586795, 73.531625, 80.266436,
                                    334.32717, EPOCH)},
        {"Vesta", with_mean_anomaly(2.3617, 0.0888, 7.142, 151.2, 103.81, 20.0, EPOCH)},
        {"Eros", with_mean_anomaly(1.4581, 0.2227, 10.83, 178.9, 304.3, 250.0, EPOCH)},
        {"Encke",
         {2.2091404, 0.8502196, 11.94524, 186.23352, 334.75006, ephem::J2000_JD, 2448193.04502}},
        {"retrograde", with_mean_anomaly(5.2, 0.45, 162.0, 30.0, 200.0, 100.0, EPOCH)},
        {"inner", with_mean_anomaly(0.62, 0.3, 24.0, 300.0, 15.0, 10.0, EPOCH)},
        {"circular", with_mean_anomaly(3.0, 0.0, 35.0, 0.0, 60.0, 45.0, EPOCH)},
    };
    return list;
}

// Dates spread over a synodic period and a few orbits of the Earth.
std::vector<double> sample_dates() {
    std::vector<double> dates;
    for (int k = 0; k < 40; ++k) {
        // Multiplying by k rather than adding up keeps each date exact, as 77.25 has a short
        // binary form. The 40 dates run from EPOCH - 1500 to EPOCH + 1512.75, and the quarter day
        // moves the time of day from one to the next.
        dates.push_back(EPOCH - 1500.0 + 77.25 * k);
    }
    return dates;
}

// --- a published position ------------------------------------------------

TEST(ComputeEphemeris, MatchesAPublishedCometPosition) {
    // Comet Encke on 1990 October 6.0 TD, elements for the equinox J2000.0,
    // perihelion 1990 October 28.54502 TD: alpha 10h34m14.2s, delta
    // +19 09' 31" (Meeus, Astronomical Algorithms, example 33.a).
    const OrbitElements encke{
        .semimajor_axis = 2.2091404,
        .eccentricity = 0.8502196,
        .inclination = 11.94524,
        .arg_perihelion = 186.23352,
        .node = 334.75006,
        .equinox_jd = ephem::J2000_JD,
        .perihelion_jd = ephem::julian_day(1990, 10, 28.54502),
    };
    // 2448170.5 is 1990 October 6.0, about 22.5 days before perihelion.
    const EphemerisResult r = compute_ephemeris(encke, 2448170.5);
    // Right ascension is in hours and declination in degrees, hence 3600 seconds of time here and
    // 3600 arc seconds below. Each tolerance is one unit of the last published digit.
    EXPECT_NEAR(r.astrometric_ra, 10.0 + 34.0 / 60.0 + 14.2 / 3600.0, 0.1 / 3600.0);
    EXPECT_NEAR(r.astrometric_dec, 19.0 + 9.0 / 60.0 + 31.0 / 3600.0, 1.0 / 3600.0);
}

// --- identities ----------------------------------------------------------

TEST(ComputeEphemeris, LightTimeIsTheTimeLightTakesOverTheDistance) {
    // The astronomical unit is 149 597 870 700 m (IAU 2012) and light runs
    // 299 792 458 m/s: 0.005775518331 days per AU. The library's constant
    // carries 8 digits of it.
    const double days_per_au = 149597870700.0 / 299792458.0 / 86400.0;
    for (const Sample& s : samples()) {
        for (double jd : sample_dates()) {
            const EphemerisResult r = compute_ephemeris(s.el, jd);
            // Rounding the constant to 8 digits, 0.0057755183, leaves a relative error of about
            // 5e-9, so 1e-8 lets that through and little more.
            EXPECT_NEAR(r.geometric_light_time, r.geometric_distance * days_per_au,
                        1e-8 * r.geometric_light_time)
                << s.name;
            EXPECT_NEAR(r.astrometric_light_time, r.astrometric_distance * days_per_au,
                        1e-8 * r.astrometric_light_time)
                << s.name;
        }
    }
}

// Right ascension (hours), declination (degrees) and distance of a geocentric
// vector, by a route other than the library's.
struct Direction {
    double ra, dec, distance;
};
// The input must not be the zero vector, for which v.z / d is 0 / 0.
Direction direction_of(Vector3 v) {
    const double d = length(v);
    double ra = std::atan2(v.y, v.x) * RAD_TO_DEG / 15.0;
    // atan2 covers -180 to 180 degrees, which is -12 to 12 hours; the negative half moves up a
    // day. A vector along -y gives -90 degrees, -6 hours, and so 18.
    if (ra < 0.0) {
        ra += 24.0;
    }
    return {ra, std::asin(v.z / d) * RAD_TO_DEG, d};
}

TEST(ComputeEphemeris, GeometricAndAstrometricFieldsSeeTheBodyNowAndOneLightTimeEarlier) {
    for (const Sample& s : samples()) {
        for (double jd : sample_dates()) {
            const EphemerisResult r = compute_ephemeris(s.el, jd);
            // Taken for the equinox of the elements, since it is added to the body's heliocentric
            // vector and both must be on the same axes.
            const Vector3 sun = ephem::sun_equatorial_rectangular(jd, s.el.equinox_jd);
            // One step back by the geometric light time, with no iteration towards the light time
            // of the corrected distance. The astrometric checks below hold the library to exactly
            // this single step.
            const EphemerisResult earlier = compute_ephemeris(s.el, jd - r.geometric_light_time);

            const Direction now = direction_of(add(sun, helio_equatorial(r)));
            // The difference is taken plainly, with no wrap at 24 hours: two values on either side
            // of 0 hours would seem nearly 24 apart. Keep that in mind when adding orbits or
            // dates.
            EXPECT_NEAR(r.geometric_ra, now.ra, 1e-11) << s.name << ' ' << jd;
            EXPECT_NEAR(r.geometric_dec, now.dec, 1e-10) << s.name << ' ' << jd;
            EXPECT_NEAR(r.geometric_distance, now.distance, 1e-14) << s.name << ' ' << jd;

            // The Sun's vector is still the one for jd: only the body is moved back, and the Earth
            // stays where it is at the moment of observation.
            const Direction then = direction_of(add(sun, helio_equatorial(earlier)));
            EXPECT_NEAR(r.astrometric_ra, then.ra, 1e-11) << s.name << ' ' << jd;
            EXPECT_NEAR(r.astrometric_dec, then.dec, 1e-10) << s.name << ' ' << jd;
            EXPECT_NEAR(r.astrometric_distance, then.distance, 1e-14) << s.name << ' ' << jd;
        }
    }
}

TEST(ComputeEphemeris, ElongationAndPhaseAreTheAnglesOfTheSunEarthBodyTriangle) {
    // Counts the elongations that pass the range condition below, so that the test can't succeed
    // by skipping them.
    int compared = 0;
    for (const Sample& s : samples()) {
        for (double jd : sample_dates()) {
            const EphemerisResult r = compute_ephemeris(s.el, jd);
            // The triangle of the light-time corrected body and the Sun at jd.
            const Vector3 sun = ephem::sun_equatorial_rectangular(jd, s.el.equinox_jd);
            const Vector3 helio =
                helio_equatorial(compute_ephemeris(s.el, jd - r.geometric_light_time));
            const Vector3 geo = add(sun, helio);
            // With sun and geo seen from the Earth and helio from the Sun, each angle is taken at
            // its own corner: from the body the Sun lies along -helio and the Earth along -geo,
            // and from the Sun the Earth lies along -sun.
            const double elongation = angle_between(sun, geo);
            const double phase = angle_between(negate(helio), negate(geo));
            const double at_sun = angle_between(negate(sun), helio);  // Earth-Sun-body

            EXPECT_GE(r.elongation, 0.0);
            EXPECT_LE(r.elongation, 180.0);
            EXPECT_GE(r.phase_angle, 0.0);
            EXPECT_LE(r.phase_angle, 180.0);
            // The third angle comes from the vectors alone, so an error in one of the library's
            // two angles breaks the sum. This check has no range condition and runs for each
            // sample and date.
            EXPECT_NEAR(r.elongation + r.phase_angle + at_sun, 180.0, 1e-9) << s.name << ' ' << jd;
            // acos loses digits near 0 and 180 degrees; compare elsewhere.
            if (elongation > 1.0 && elongation < 179.0) {
                EXPECT_NEAR(r.elongation, elongation, 1e-9) << s.name << ' ' << jd;
                ++compared;
            }
            if (phase > 1.0 && phase < 179.0) {
                EXPECT_NEAR(r.phase_angle, phase, 1e-9) << s.name << ' ' << jd;
            }
        }
    }
    // Seven orbits at 40 dates make 280 cases, of which more than 200 must have been compared.
    EXPECT_GT(compared, 200);
}

TEST(ComputeEphemeris, EclipticAndEquatorialFieldsDescribeOnePoint) {
    for (const Sample& s : samples()) {
        // The obliquity at the equinox of the elements, not at jd: both sets of axes belong to
        // that equinox, so one value serves all dates of an orbit.
        const double obliquity = ephem::mean_obliquity(s.el.equinox_jd) * DEG_TO_RAD;
        for (double jd : sample_dates()) {
            const EphemerisResult r = compute_ephemeris(s.el, jd);
            const Vector3 ecl = helio_ecliptic(r);
            // Turned about the equinox direction by the obliquity.
            const Vector3 eq{ecl.x, ecl.y * std::cos(obliquity) - ecl.z * std::sin(obliquity),
                             ecl.y * std::sin(obliquity) + ecl.z * std::cos(obliquity)};
            EXPECT_NEAR(r.helio_eq_x, eq.x, 1e-13) << s.name << ' ' << jd;
            EXPECT_NEAR(r.helio_eq_y, eq.y, 1e-13) << s.name << ' ' << jd;
            EXPECT_NEAR(r.helio_eq_z, eq.z, 1e-13) << s.name << ' ' << jd;

            // Longitude and latitude point the same way at the same distance.
            const double l = r.helio_longitude * DEG_TO_RAD;
            const double b = r.helio_latitude * DEG_TO_RAD;
            const double d = length(ecl);
            // Comparing rectangular components instead of angles avoids the jump of longitude at
            // 360 degrees and its loss of meaning near the poles.
            EXPECT_NEAR(d * std::cos(b) * std::cos(l), ecl.x, 1e-13) << s.name << ' ' << jd;
            EXPECT_NEAR(d * std::cos(b) * std::sin(l), ecl.y, 1e-13) << s.name << ' ' << jd;
            EXPECT_NEAR(d * std::sin(b), ecl.z, 1e-13) << s.name << ' ' << jd;
            EXPECT_GE(r.helio_longitude, 0.0);
            // The upper end is allowed because a tiny negative angle plus a full turn can round to
            // the turn itself: -1e-20 + 360 is exactly 360 in double precision. The same goes for
            // 24 hours below.
            EXPECT_LE(r.helio_longitude, 360.0);
            EXPECT_GE(r.geometric_ra, 0.0);
            EXPECT_LE(r.geometric_ra, 24.0);
            EXPECT_GE(r.astrometric_ra, 0.0);
            EXPECT_LE(r.astrometric_ra, 24.0);
        }
    }
}

TEST(ComputeEphemeris, CircularOrbitKeepsItsRadius) {
    const double axes[] = {0.4, 1.0, 2.5, 30.0};
    for (double a : axes) {
        const OrbitElements el = with_mean_anomaly(a, 0.0, 17.0, 250.0, 120.0, 33.0, EPOCH);
        for (double jd : sample_dates()) {
            const EphemerisResult r = compute_ephemeris(el, jd);
            // With zero eccentricity the distance is the semimajor axis at any date. The tolerance
            // is relative, about nine times the double's epsilon of 2.2e-16, so it fits 0.4 AU as
            // well as 30.
            EXPECT_NEAR(length(helio_equatorial(r)), a, 2e-15 * a) << a << ' ' << jd;
            EXPECT_NEAR(length(helio_ecliptic(r)), a, 2e-15 * a) << a << ' ' << jd;
        }
    }
}

TEST(ComputeEphemeris, GivenSunGivesTheSameBits) {
    for (const Sample& s : samples()) {
        for (double jd : sample_dates()) {
            const EphemerisResult two = compute_ephemeris(s.el, jd);
            // This overload takes the Sun's vector from the caller. It must be the one for the
            // same date and for the equinox of the elements, as here.
            const EphemerisResult three =
                compute_ephemeris(s.el, jd, ephem::sun_equatorial_rectangular(jd, s.el.equinox_jd));
            // Stricter than comparing values: 0.0 and -0.0 would differ, and equal not-a-numbers
            // would match. It is sound because the result is 18 doubles with no padding between
            // them.
            EXPECT_EQ(std::memcmp(&two, &three, sizeof two), 0) << s.name << ' ' << jd;
            EXPECT_EQ(ephem::elongation_at(jd, s.el), two.elongation);
        }
    }
}

// --- elements from a mean anomaly at an epoch ------------------------------

TEST(TimeOfPerihelion, FollowsKeplersThirdLaw) {
    // The Gaussian year, 360 / k = 365.2568983 days, is the period at 1 AU;
    // at a AU it is a^1.5 of them, and a mean anomaly M puts perihelion
    // M / 360 of a period before the epoch.
    constexpr double GAUSSIAN_YEAR = 365.2568983;
    struct Case {
        double a;
        double mean_anomaly;
        // Negative when perihelion comes after the epoch.
        double days_before;
    };
    // At 4 AU the period is 4^1.5 = 8 years and 90 degrees is a quarter of it, so 2 years. At 0.25
    // AU it is 1/8 year and half of that is 1/16. At 9 AU it is 27 years, and -36 degrees puts
    // perihelion 2.7 years after the epoch.
    const Case cases[] = {
        {1.0, 360.0, GAUSSIAN_YEAR},
        {4.0, 90.0, 2.0 * GAUSSIAN_YEAR},
        {0.25, 180.0, GAUSSIAN_YEAR / 16},
        {9.0, -36.0, -2.7 * GAUSSIAN_YEAR},
        {2.76661904, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // GAUSSIAN_YEAR is given to 7 decimals, so its own rounding reaches at most about 1.4e-7
        // days over 2.7 years, well within the tolerance.
        EXPECT_NEAR(ephem::time_of_perihelion(EPOCH, c.mean_anomaly, c.a), EPOCH - c.days_before,
                    1e-6)
            << "a " << c.a << " M " << c.mean_anomaly;
        // The product is the mean motion at 1 AU, about 0.9856 degrees a day, whatever the axis.
        EXPECT_NEAR(ephem::mean_motion(c.a) * std::pow(c.a, 1.5), 360.0 / GAUSSIAN_YEAR, 1e-10)
            << "a " << c.a;
    }
    // No semimajor axis: an infinite mean motion and the epoch itself; a
    // negative one: not a number.
    EXPECT_EQ(ephem::mean_motion(0.0), INF);
    // Exact equality holds since 10 degrees over an infinite mean motion is 0 days.
    EXPECT_EQ(ephem::time_of_perihelion(EPOCH, 10.0, 0.0), EPOCH);
    EXPECT_TRUE(std::isnan(ephem::time_of_perihelion(EPOCH, 10.0, -1.0)));
}

// --- degenerate orbits ---------------------------------------------------

TEST(ComputeEphemeris, ZeroSemimajorAxisPutsTheBodyAtTheSun) {
    const OrbitElements at_sun{0.0, 0.1, 10.0, 20.0, 30.0, ELEMENTS_EQUINOX_JD, EPOCH - 3.0};
    const EphemerisResult r = compute_ephemeris(at_sun, EPOCH);
    const double heliocentric[] = {r.helio_eq_x,  r.helio_eq_y,  r.helio_eq_z,
                                   r.helio_ecl_x, r.helio_ecl_y, r.helio_ecl_z};
    for (double v : heliocentric) {
        // Holds for -0.0 as well, so the sign of these zeros is left open.
        EXPECT_EQ(v, 0.0);
    }
    // A body at the Sun's centre has no direction from it: the latitude comes down to 0 / 0.
    EXPECT_TRUE(std::isnan(r.helio_latitude));
    // In the triangle the sides at the Earth are equal and the opposite one is 0, so the cosine is
    // 2RR / 2RR = 1 and the angle exactly 0. At the body one adjoining side is 0, and the phase
    // angle is 0 / 0.
    EXPECT_EQ(r.elongation, 0.0);
    EXPECT_TRUE(std::isnan(r.phase_angle));

    // Both sightings are the Sun's own direction and distance.
    const Direction sun =
        direction_of(ephem::sun_equatorial_rectangular(EPOCH, ELEMENTS_EQUINOX_JD));
    EXPECT_NEAR(r.geometric_ra, sun.ra, 1e-11);
    EXPECT_NEAR(r.geometric_dec, sun.dec, 1e-10);
    EXPECT_NEAR(r.geometric_distance, sun.distance, 1e-15);
    // Exact, because going back by the light time leaves the body at the same point, so both
    // passes work on equal numbers.
    EXPECT_EQ(r.astrometric_ra, r.geometric_ra);
    EXPECT_EQ(r.astrometric_dec, r.geometric_dec);
    EXPECT_EQ(r.astrometric_distance, r.geometric_distance);
}

TEST(ComputeEphemeris, HyperbolicEccentricityGivesNotANumberEverywhere) {
    OrbitElements el = samples().front().el;
    el.eccentricity = 1.5;
    const EphemerisResult r = compute_ephemeris(el, EPOCH);
    // Seen as an array, so that each of the 18 fields is checked, the light times and geocentric
    // values among them. The message counts from 1, as the dump tool does.
    const auto fields = std::bit_cast<std::array<double, 18>>(r);
    for (std::size_t k = 0; k < fields.size(); ++k) {
        EXPECT_TRUE(std::isnan(fields[k])) << "field " << k + 1;
    }
    EXPECT_TRUE(std::isnan(ephem::elongation_at(EPOCH, el)));
}

TEST(ComputeEphemeris, NonNumericInputFlowsThroughWithoutFailing) {
    struct Case {
        const char* what;
        double OrbitElements::*field;  // null: the date itself
        double value;
        bool elongation_is_nan;
    };
    // Each row spoils one input and leaves the rest at the first sample's values, so the outcome
    // can be put down to that input alone.
    const Case cases[] = {
        {"a NaN", &OrbitElements::semimajor_axis, NaN, true},
        {"a +inf", &OrbitElements::semimajor_axis, INF, true},
        {"e NaN", &OrbitElements::eccentricity, NaN, true},
        {"i NaN", &OrbitElements::inclination, NaN, true},
        {"w +inf", &OrbitElements::arg_perihelion, INF, true},
        {"node -inf", &OrbitElements::node, -INF, true},
        {"equinox NaN", &OrbitElements::equinox_jd, NaN, true},
        {"equinox +inf", &OrbitElements::equinox_jd, INF, true},
        {"jd NaN", nullptr, NaN, true},
        {"jd +inf", nullptr, INF, true},
        {"jd -inf", nullptr, -INF, true},
        // The Kepler solver turns a non-numeric mean anomaly into E near 0:
        // the body is placed at perihelion and the angles stay numbers.
        {"T NaN", &OrbitElements::perihelion_jd, NaN, false},
        {"T +inf", &OrbitElements::perihelion_jd, INF, false},
        {"T -inf", &OrbitElements::perihelion_jd, -INF, false},
    };
    for (const Case& c : cases) {
        OrbitElements el = samples().front().el;
        double jd = EPOCH;
        if (c.field != nullptr) {
            // Writes through the pointer to member, so one loop serves any field of the elements.
            el.*c.field = c.value;
        } else {
            jd = c.value;
        }
        // That the call returns at all is part of the test: no loop in the library may wait for a
        // non-numeric value to converge.
        const double elongation = compute_ephemeris(el, jd).elongation;
        EXPECT_EQ(std::isnan(elongation), c.elongation_is_nan) << c.what;
        if (!c.elongation_is_nan) {
            EXPECT_GE(elongation, 0.0) << c.what;
            EXPECT_LE(elongation, 180.0) << c.what;
        }
    }
}

// --- opposition and conjunction ------------------------------------------

TEST(TriangleAngle, HoldsFlatTrianglesAtZeroAnd180Degrees) {
    struct Case {
        double side1, side2, opposite;
        double expected;
        double tolerance;
    };
    // The cosine is (side1^2 + side2^2 - opposite^2) / (2 side1 side2). For 1, 2, 3 it is (1 + 4 -
    // 9) / 4 = -1; for 3, 4, 5 it is 0 / 24, hence 90 degrees; for three equal sides it is 1/2,
    // hence 60. A tolerance of 0 demands the exact value.
    const Case cases[] = {
        {0.1, 0.3, 0.4, 180.0, 0.0},  // the cosine rounds to -1 - 4e-16
        {0.1, 1.1, 1.0, 0.0, 0.0},    // and to 1 + 7e-16
        {1.0, 2.0, 3.0, 180.0, 0.0},  // exactly -1
        {1.0, 1.0, 0.0, 0.0, 0.0},    // exactly 1
        {3.0, 4.0, 5.0, 90.0, 1e-12}, {1.0, 1.0, 1.0, 60.0, 1e-12},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ephem::triangle_angle(c.side1, c.side2, c.opposite), c.expected, c.tolerance)
            << c.side1 << ' ' << c.side2 << ' ' << c.opposite;
    }
    // The first two really leave [-1, 1] before they are held.
    const auto cosine = [](double p, double q, double o) {
        // The grouping matters: the excess over 1 is only a few roundings, and another order of
        // the same operations could round back into the range.
        return ((p * p + q * q) - o * o) / ((p + p) * q);
    };
    EXPECT_LT(cosine(0.1, 0.3, 0.4), -1.0);
    EXPECT_GT(cosine(0.1, 1.1, 1.0), 1.0);
}

TEST(TriangleAngle, ANonNumericCosineStaysNotANumber) {
    EXPECT_TRUE(std::isnan(ephem::triangle_angle(0.0, 1.0, 1.0)));  // 0 / 0
    // Holding the cosine within [-1, 1] must not swallow a not-a-number. With fmax, for instance,
    // fmax(NaN, -1) is -1, and the angle would come out as a plausible 180 degrees.
    EXPECT_TRUE(std::isnan(ephem::triangle_angle(NaN, 1.0, 1.0)));
    EXPECT_TRUE(std::isnan(ephem::triangle_angle(1.0, 1.0, NaN)));
}

TEST(ComputeEphemeris, AsteroidAtExactOppositionOrConjunctionKeepsItsElongation) {
    // Circular orbits (so r = a exactly on both passes) found by search so
    // that, at EPOCH, the light-time corrected body lies on the Sun-Earth
    // line to rounding, where the law-of-cosines quotient leaves [-1, 1].
    struct Case {
        const char* what;
        OrbitElements el;
        double elongation;
    };
    // Perihelion falls on EPOCH and the orbits are circles, so the body stands at node plus
    // argument of perihelion: 220 + 96.112 = 316.112 degrees in the first and 220 + 276.114 - 360
    // = 136.114 in the second. Those are half a turn apart to within 0.003 degrees, on the Earth's
    // side of the Sun and on the far side.
    const Case cases[] = {
        {"opposition",
         {2.0, 0.0, 0.0019431796401880785, 96.112076207016031, 220.0, ELEMENTS_EQUINOX_JD, EPOCH},
         180.0},
        {"superior conjunction",
         {3.0, 0.0, 0.0019431796401793834, 276.11448885026061, 220.0, ELEMENTS_EQUINOX_JD, EPOCH},
         0.0},
    };
    const Vector3 sun = ephem::sun_equatorial_rectangular(EPOCH, ELEMENTS_EQUINOX_JD);
    // The order of the sum is spelled out because the quotient below depends on the last bits of
    // this distance.
    const double sun_distance = std::sqrt((sun.y * sun.y + sun.x * sun.x) + sun.z * sun.z);
    for (const Case& c : cases) {
        const EphemerisResult r = compute_ephemeris(c.el, EPOCH);
        const double a = c.el.semimajor_axis;
        const double delta = r.astrometric_distance;
        // The axis a stands in for the body's distance from the Sun, which the circular orbit
        // allows.
        const double quotient = ((sun_distance * sun_distance + delta * delta) - a * a) /
                                (delta * (sun_distance + sun_distance));
        // A change in the last bits of the Sun's position or of the orbit calculation can move the
        // body off the line. The exact checks below would then no longer exercise the limits, and
        // new elements must be searched for.
        EXPECT_GT(std::fabs(quotient), 1.0)
            << c.what << ": the fixture no longer reaches the fault";
        EXPECT_EQ(r.elongation, c.elongation) << c.what;
        // Small in both cases, since from the body the Sun and the Earth lie in one direction. It
        // isn't required to be 0: one rounding step below a cosine of 1 is already an angle of
        // about 8.5e-7 degrees.
        EXPECT_LT(r.phase_angle, 1e-5) << c.what;
    }
}

}  // namespace

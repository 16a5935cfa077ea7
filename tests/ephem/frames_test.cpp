// Obliquity, the ecliptic-to-equator rotation and precession against
// published values, an independent obliquity formula and rotation identities.
#include "ephem/frames.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/time_arguments.hpp"

namespace {

using ephem::DEG_TO_RAD;
using ephem::J2000_JD;
using ephem::RAD_TO_DEG;
using ephem::Vector3;

double length(Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

Vector3 unit_vector(double ra_deg, double dec_deg) {
    const double ra = ra_deg * DEG_TO_RAD;
    const double dec = dec_deg * DEG_TO_RAD;
    return Vector3{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

TEST(MeanObliquity, MatchesPublishedValues) {
    // Every power of u vanishes at J2000.0.
    EXPECT_EQ(ephem::mean_obliquity(J2000_JD), 23.43929111111111);
    // 1987 April 10.0 TD: 23 26' 27.407" (Meeus, Astronomical Algorithms,
    // example 22.a).
    EXPECT_NEAR(ephem::mean_obliquity(2446895.5), 23.0 + 26.0 / 60.0 + 27.407 / 3600.0, 1e-6);
}

TEST(MeanObliquity, AgreesWithTheIau1980PolynomialWithinTwoCenturies) {
    // The older cubic, 84381.448" - 46.8150" T - 0.00059" T^2 + 0.001813" T^3,
    // departs from the ten-term polynomial by about 0.006" per century.
    const double centuries[] = {-2.0, -1.0, -0.5, 0.25, 1.0, 2.0};
    for (double t : centuries) {
        const double jd = J2000_JD + t * 36525.0;
        const double iau1980 =
            (84381.448 - 46.8150 * t - 0.00059 * t * t + 0.001813 * t * t * t) / 3600.0;
        EXPECT_NEAR(ephem::mean_obliquity(jd), iau1980, 0.015 / 3600.0) << "T = " << t;
    }
}

TEST(VsopToFk5, TakesTheEclipticPoleToItsEquatorialDirection) {
    const Vector3 pole = ephem::vsop_to_fk5(Vector3{0.0, 0.0, 1.0});
    EXPECT_EQ(pole.x, -0.000000190919);
    EXPECT_EQ(pole.y, -0.397776982902);
    EXPECT_EQ(pole.z, 0.917482137087);
    // The equinox stays (to the frame tie) on the x axis.
    const Vector3 equinox = ephem::vsop_to_fk5(Vector3{1.0, 0.0, 0.0});
    EXPECT_EQ(equinox.x, 1.0);
    EXPECT_LT(std::fabs(equinox.y), 5e-7);
    EXPECT_EQ(equinox.z, 0.0);
}

TEST(VsopToFk5, NearlyPreservesLength) {
    const Vector3 vectors[] = {
        {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-0.3, 0.8, 0.52}, {0.98, -0.17, 1e-5}};
    for (const Vector3& v : vectors) {
        EXPECT_NEAR(length(ephem::vsop_to_fk5(v)) / length(v), 1.0, 5e-13);
    }
}

TEST(PrecessRectangular, IsTheIdentityAtJ2000) {
    const Vector3 vectors[] = {
        {1.0, 0.0, 0.0}, {-0.93739590, -0.31316793, -0.13577924}, {3.5, -2.25, 0.125}};
    for (const Vector3& v : vectors) {
        const Vector3 p = ephem::precess_rectangular(v, J2000_JD);
        EXPECT_EQ(p.x, v.x);
        EXPECT_EQ(p.y, v.y);
        EXPECT_EQ(p.z, v.z);
    }
}

TEST(PrecessRectangular, PreservesLength) {
    const double dates[] = {2451544.5, 2415020.5, 2488069.5, 2305447.5, 2816787.5};
    const Vector3 v{-0.3, 0.8, 0.52};
    for (double jd : dates) {
        EXPECT_NEAR(length(ephem::precess_rectangular(v, jd)), length(v), 1e-15) << jd;
    }
}

TEST(PrecessRectangular, MatchesAPublishedStarPosition) {
    // Theta Persei, its proper motion already applied: (41.054063, 49.227750)
    // at J2000.0 becomes (41.547214, 49.348483) for the mean equinox of
    // 2028 November 13.19 TD (Meeus, Astronomical Algorithms, example 21.b).
    const Vector3 p = ephem::precess_rectangular(unit_vector(41.054063, 49.227750), 2462088.69);
    EXPECT_NEAR(std::atan2(p.y, p.x) * RAD_TO_DEG, 41.547214, 2e-6);
    EXPECT_NEAR(std::asin(p.z) * RAD_TO_DEG, 49.348483, 2e-6);
}

TEST(SunEquatorialRectangular, MatchesTheFullTheory) {
    // 1992 October 13.0 TD from the full VSOP87 series, FK5 equator, for the
    // equinox of J2000.0 and for the equinox of date (Meeus, Astronomical
    // Algorithms, example 26.a).
    struct Case {
        double equinox_jd;
        Vector3 expected;
    };
    const Case cases[] = {
        {J2000_JD, {-0.93739590, -0.31316793, -0.13577924}},
        {2448908.5, {-0.9379952, -0.3116544, -0.1351215}},
    };
    for (const Case& c : cases) {
        const Vector3 sun = ephem::sun_equatorial_rectangular(2448908.5, c.equinox_jd);
        EXPECT_NEAR(sun.x, c.expected.x, 2e-7) << c.equinox_jd;
        EXPECT_NEAR(sun.y, c.expected.y, 2e-7) << c.equinox_jd;
        EXPECT_NEAR(sun.z, c.expected.z, 2e-7) << c.equinox_jd;
    }
}

}  // namespace

// The Earth series against positions from the full theory and against the
// precession between the ecliptic of date and the fixed ecliptic of J2000.0.
#include "ephem/earth_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "ephem/angles.hpp"
#include "ephem/internal/earth_series_tables.hpp"
#include "ephem/time_arguments.hpp"

namespace {

using ephem::DEG_TO_RAD;
using ephem::RAD_TO_DEG;

struct Ecliptic {
    double longitude;  // degrees
    double latitude;   // degrees
};

// Rigorous precession of ecliptic coordinates from the ecliptic and equinox of
// a date to those of J2000.0 (IAU 1976 angles for the motion of the ecliptic:
// eta its inclination, pi_ the longitude of its node, p the general
// precession). An independent route to the frame the series refers to.
Ecliptic precess_ecliptic_to_j2000(Ecliptic of_date, double jd) {
    const double big_t = (jd - ephem::J2000_JD) / 36525.0;  // date, from J2000.0
    const double t = -big_t;                                // J2000.0, from the date
    const double arcsec = DEG_TO_RAD / 3600.0;
    const double eta = ((47.0029 - 0.06603 * big_t + 0.000598 * big_t * big_t) * t +
                        (-0.03302 + 0.000598 * big_t) * t * t + 0.000060 * t * t * t) *
                       arcsec;
    const double pi_ = 174.876384 * DEG_TO_RAD +
                       (3289.4789 * big_t + 0.60622 * big_t * big_t) * arcsec -
                       ((869.8089 + 0.50491 * big_t) * t - 0.03536 * t * t) * arcsec;
    const double p = ((5029.0966 + 2.22226 * big_t - 0.000042 * big_t * big_t) * t +
                      (1.11113 - 0.000042 * big_t) * t * t - 0.000006 * t * t * t) *
                     arcsec;
    const double lambda0 = of_date.longitude * DEG_TO_RAD;
    const double beta0 = of_date.latitude * DEG_TO_RAD;
    const double a =
        std::cos(eta) * std::cos(beta0) * std::sin(pi_ - lambda0) - std::sin(eta) * std::sin(beta0);
    const double b = std::cos(beta0) * std::cos(pi_ - lambda0);
    const double c =
        std::cos(eta) * std::sin(beta0) + std::sin(eta) * std::cos(beta0) * std::sin(pi_ - lambda0);
    return Ecliptic{ephem::normalize_degrees((p + pi_ - std::atan2(a, b)) * RAD_TO_DEG),
                    std::asin(c) * RAD_TO_DEG};
}

// 1992 October 13.0 TD. The full theory (VSOP87) gives, in the ecliptic and
// equinox of date: L = 19.907372 deg, B = -0.000179 deg, R = 0.99760775 AU
// (worked example in Meeus, Astronomical Algorithms, ch. 25).
constexpr double OCT_1992_JD = 2448908.5;
constexpr Ecliptic OCT_1992_OF_DATE{19.907372, -0.000179};
constexpr double OCT_1992_R = 0.99760775;

TEST(EarthSeries, RadiusMatchesTheFullTheory) {
    EXPECT_NEAR(ephem::earth_radius(OCT_1992_JD), OCT_1992_R, 1e-7);
}

TEST(EarthSeries, LongitudeAndLatitudeAreReferredToTheFixedJ2000Ecliptic) {
    const Ecliptic expected = precess_ecliptic_to_j2000(OCT_1992_OF_DATE, OCT_1992_JD);
    // About 0.1 degree of precession between the two equinoxes.
    EXPECT_NEAR(expected.longitude - OCT_1992_OF_DATE.longitude, 0.1008, 1e-4);
    EXPECT_NEAR(ephem::earth_longitude(OCT_1992_JD), expected.longitude, 1e-5);
    EXPECT_NEAR(ephem::earth_latitude(OCT_1992_JD), expected.latitude, 1e-6);
}

TEST(EarthSeries, LatitudeFollowsTheMotionOfTheEcliptic) {
    // Centuries from J2000.0 the Earth stays within about an arcsecond of the
    // ecliptic of date, which is inclined to the J2000.0 ecliptic: the series
    // latitude is that of the point of the ecliptic of date in the same
    // direction, a few hundredths of a degree.
    const double dates[] = {2341972.5 /* 1700 */, 2378496.5 /* 1800 */, 2524593.5 /* 2200 */,
                            2561117.5 /* 2300 */};
    for (double jd : dates) {
        // Find the longitude of date whose J2000.0 longitude is the Earth's
        // (one correction by the precession suffices), then carry it over.
        const double l2000 = ephem::earth_longitude(jd);
        const double precession = precess_ecliptic_to_j2000({l2000, 0.0}, jd).longitude - l2000;
        const Ecliptic expected = precess_ecliptic_to_j2000({l2000 - precession, 0.0}, jd);
        EXPECT_NEAR(expected.longitude, l2000, 1e-6) << jd;
        EXPECT_NEAR(ephem::earth_latitude(jd), expected.latitude, 5e-4) << jd;
        EXPECT_GT(std::fabs(expected.latitude), 0.02) << jd;
    }
}

TEST(EarthSeries, SunLongitudeAtAMarchEquinoxShowsTheFixedEquinox) {
    // 2020 March 20, 03:50 UT (+69 s to TD): the apparent Sun crosses the
    // equinox of date. Referred to the fixed J2000.0 equinox the geometric Sun
    // falls short of 360 by the precession of 20 years less the aberration
    // and nutation, 0.27 to 0.28 degree.
    const double jd = 2458928.5 + (3.0 + 50.0 / 60.0) / 24.0 + 69.0 / 86400.0;
    const ephem::Vector3 sun = ephem::sun_ecliptic_rectangular(jd);
    const double lambda = ephem::normalize_degrees(std::atan2(sun.y, sun.x) * RAD_TO_DEG);
    EXPECT_GT(lambda, 360.0 - 0.3);
    EXPECT_LT(lambda, 360.0 - 0.25);
}

TEST(EarthSeries, NearJ2000TheEarthIsCloseToPerihelion) {
    // 2000 January 1.5: the Earth is two days from perihelion (0.9833 AU),
    // opposite the Sun at about 280.4 degrees, and within an arcsecond of the
    // ecliptic.
    EXPECT_NEAR(ephem::earth_radius(ephem::J2000_JD), 0.98333, 2e-5);
    EXPECT_NEAR(ephem::earth_longitude(ephem::J2000_JD), 100.38, 0.01);
    EXPECT_LT(std::fabs(ephem::earth_latitude(ephem::J2000_JD)), 1.0 / 3600.0);
}

TEST(EarthSeries, TablesHoldWholeAmplitudesInNonIncreasingOrder) {
    // A row moved or mistyped while the tables are edited shows here first.
    const std::span<const ephem::SeriesTerm> tables[] = {
        ephem::EARTH_L0, ephem::EARTH_L1, ephem::EARTH_L2, ephem::EARTH_L3, ephem::EARTH_L4,
        ephem::EARTH_B0, ephem::EARTH_B1, ephem::EARTH_B2, ephem::EARTH_B3, ephem::EARTH_B4,
        ephem::EARTH_R0, ephem::EARTH_R1, ephem::EARTH_R2, ephem::EARTH_R3, ephem::EARTH_R4,
    };
    for (std::size_t t = 0; t < std::size(tables); ++t) {
        for (std::size_t k = 0; k < tables[t].size(); ++k) {
            const ephem::SeriesTerm& term = tables[t][k];
            EXPECT_EQ(term.a, std::floor(term.a)) << "table " << t << " row " << k;
            EXPECT_GT(term.a, 0.0) << "table " << t << " row " << k;
            EXPECT_GE(term.b, 0.0) << "table " << t << " row " << k;
            EXPECT_LT(term.b, ephem::TWO_PI) << "table " << t << " row " << k;
            if (k > 0) {
                EXPECT_LE(term.a, tables[t][k - 1].a) << "table " << t << " row " << k;
            }
        }
    }
}

}  // namespace

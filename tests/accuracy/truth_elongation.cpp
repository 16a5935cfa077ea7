#include "tests/accuracy/truth_elongation.hpp"

#include <erfa.h>
#include <erfam.h>

#include <cmath>
#include <limits>

namespace elkard::accuracy {

namespace {

// Gaussian gravitational constant, radians per day for a = 1 AU.
constexpr double GAUSS_K = 0.01720209895;

constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Eccentric anomaly, radians, for a mean anomaly m in [-pi, pi], by Newton's
// method from Danby's start, which converges for every eccentricity below 1.
double eccentric_anomaly(double m, double e) noexcept {
    double big_e = m + 0.85 * e * (m < 0.0 ? -1.0 : 1.0);
    // Each step doubles the correct digits; a step below 1e-15 rad leaves
    // only the last bit or two to settle.
    for (int step = 0; step < 60; ++step) {
        const double correction = (big_e - e * std::sin(big_e) - m) / (1.0 - e * std::cos(big_e));
        big_e -= correction;
        if (std::abs(correction) < 1e-15) {
            break;
        }
    }
    return big_e;
}

// Heliocentric position of the record's asteroid, ICRS axes, AU, at
// days_from_epoch days after its epoch.
//   icrs_to_ecliptic: ERFA's rotation from ICRS to the J2000 ecliptic
void asteroid_position(const RecordValues& v, double icrs_to_ecliptic[3][3],
                       double days_from_epoch, double position[3]) noexcept {
    const double a = v.semimajor_axis;
    const double e = v.eccentricity;
    const double mean_motion = GAUSS_K / (a * std::sqrt(a));  // rad/day
    const double mean_anomaly =
        std::remainder(v.mean_anomaly * ERFA_DD2R + mean_motion * days_from_epoch, ERFA_D2PI);
    const double big_e = eccentric_anomaly(mean_anomaly, e);

    // In the orbit plane, x towards perihelion.
    double in_plane[3] = {a * (std::cos(big_e) - e),
                          a * std::sqrt((1.0 - e) * (1.0 + e)) * std::sin(big_e), 0.0};

    // Orbit plane to ecliptic: Rz(-node) Rx(-inclination) Rz(-arg_perihelion),
    // ERFA's rotations turning the axes, hence the signs.
    double to_ecliptic[3][3];
    eraIr(to_ecliptic);
    eraRz(-v.arg_perihelion * ERFA_DD2R, to_ecliptic);
    eraRx(-v.inclination * ERFA_DD2R, to_ecliptic);
    eraRz(-v.node * ERFA_DD2R, to_ecliptic);

    double ecliptic[3];
    eraRxp(to_ecliptic, in_plane, ecliptic);
    eraTrxp(icrs_to_ecliptic, ecliptic, position);
}

// A two-body ellipse with finite angles: the orbits with an elongation to compare.
bool is_ellipse(const RecordValues& values) noexcept {
    return std::isfinite(values.semimajor_axis) && values.semimajor_axis > 0.0 &&
           values.eccentricity >= 0.0 && values.eccentricity < 1.0 &&
           std::isfinite(values.mean_anomaly) && std::isfinite(values.arg_perihelion) &&
           std::isfinite(values.node) && std::isfinite(values.inclination);
}

// 0h on the record's epoch date, TT, as a Julian Day in two parts.
struct TruthEpoch {
    bool valid;  // false when the year or the month is outside ERFA's calendar
    double date1;
    double date2;
};

TruthEpoch truth_epoch(const RecordValues& values) noexcept {
    TruthEpoch epoch{false, 0.0, 0.0};
    const int status = eraCal2jd(values.epoch_year, values.epoch_month, values.epoch_day,
                                 &epoch.date1, &epoch.date2);
    epoch.valid = status == 0 || status == -3;  // -3: day past the month's end, still computed
    return epoch;
}

}  // namespace

double truth_elongation(const RecordValues& values) noexcept {
    const TruthEpoch epoch = truth_epoch(values);
    if (!is_ellipse(values) || !epoch.valid) {
        return NOT_A_NUMBER;
    }
    // ICRS to the J2000 ecliptic (IAU 2006 obliquity and frame bias); its
    // transpose takes the elements' ecliptic to ICRS axes.
    double icrs_to_ecliptic[3][3];
    eraEcm06(ERFA_DJ00, 0.0, icrs_to_ecliptic);

    // Heliocentric Earth, ICRS axes, AU (ERFA's status 1 only warns that
    // the date is outside 1900-2100, where the model is less precise).
    double earth_helio[2][3];
    double earth_bary[2][3];
    eraEpv00(epoch.date1, epoch.date2, earth_helio, earth_bary);
    double sun[3];
    eraSxp(-1.0, earth_helio[0], sun);

    // Light-time: each round shrinks the error by the asteroid's speed over
    // the speed of light (below 1e-3), so ten are far past double precision.
    double light_time = 0.0;  // days
    double asteroid[3];
    double seen[3];  // geocentric asteroid, AU
    for (int round = 0; round < 10; ++round) {
        asteroid_position(values, icrs_to_ecliptic, -light_time, asteroid);
        eraPmp(asteroid, earth_helio[0], seen);
        light_time = eraPm(seen) * ERFA_AULT / ERFA_DAYSEC;
    }
    asteroid_position(values, icrs_to_ecliptic, -light_time, asteroid);
    eraPmp(asteroid, earth_helio[0], seen);

    // atan2 of sine and cosine sides keeps full precision near 0 and 180.
    double normal[3];
    eraPxp(sun, seen, normal);
    return std::atan2(eraPm(normal), eraPdp(sun, seen)) * ERFA_DR2D;
}

}  // namespace elkard::accuracy

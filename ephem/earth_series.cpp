// The Earth series: its coordinates summed from the tables in their order,
// and the geocentric Sun from them.
#include "ephem/earth_series.hpp"

#include <cmath>
#include <span>

#include "ephem/angles.hpp"
#include "ephem/internal/earth_series_tables.hpp"
#include "ephem/time_arguments.hpp"

namespace ephem {

namespace {

// Sum of a table in table order, from 0: the order fixes the rounding.
double sum_terms(std::span<const SeriesTerm> table, double tau) noexcept {
    double sum = 0.0;
    for (const SeriesTerm& term : table) {
        sum = sum + term.a * std::cos(term.b + term.c * tau);
    }
    return sum;
}

// One coordinate of the series: radians (L, B) or AU (R).
double evaluate_coordinate(std::span<const SeriesTerm> x0, std::span<const SeriesTerm> x1,
                           std::span<const SeriesTerm> x2, std::span<const SeriesTerm> x3,
                           std::span<const SeriesTerm> x4, double jd) noexcept {
    const double tau = millennia_since_j2000(jd);
    const double tau2 = tau * tau;
    const double tau3 = tau2 * tau;
    const double tau4 = tau3 * tau;
    const double s0 = sum_terms(x0, tau);
    const double s1 = sum_terms(x1, tau);
    const double s2 = sum_terms(x2, tau);
    const double s3 = sum_terms(x3, tau);
    const double s4 = sum_terms(x4, tau);
    return ((s1 * tau + s0) + s2 * tau2 + s3 * tau3 + s4 * tau4) / 1e8;
}

}  // namespace

double earth_longitude(double jd) noexcept {
    const double l = evaluate_coordinate(EARTH_L0, EARTH_L1, EARTH_L2, EARTH_L3, EARTH_L4, jd);
    return normalize_degrees(l * RAD_TO_DEG);
}

double earth_latitude(double jd) noexcept {
    const double b = evaluate_coordinate(EARTH_B0, EARTH_B1, EARTH_B2, EARTH_B3, EARTH_B4, jd);
    return fold_latitude(b * RAD_TO_DEG);
}

double earth_radius(double jd) noexcept {
    return evaluate_coordinate(EARTH_R0, EARTH_R1, EARTH_R2, EARTH_R3, EARTH_R4, jd);
}

Vector3 sun_ecliptic_rectangular(double jd) noexcept {
    // The Sun seen from the Earth lies opposite the Earth seen from the Sun.
    const double lambda = normalize_degrees(earth_longitude(jd) + 180.0) * DEG_TO_RAD;
    const double beta = -earth_latitude(jd) * DEG_TO_RAD;
    const double radius = earth_radius(jd);
    return Vector3{std::cos(lambda) * (std::cos(beta) * radius),
                   std::sin(lambda) * (std::cos(beta) * radius), std::sin(beta) * radius};
}

}  // namespace ephem

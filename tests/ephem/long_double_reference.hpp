// References in long double for the library's error bounds: the sine and
// cosine after a reduction by a pi/2 of some 120 bits (so that neither a C
// library's nor the x87 unit's own pi enters), the spacing of doubles, and
// the heliocentric position X(E) of the proof's model (elongation_bound.hpp),
// formed from the shared doubles in long double.
#pragma once

#include <cmath>

#include "ephem/angles.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/internal/obliquity.hpp"

namespace elkard::reference {

static_assert(sizeof(long double) > sizeof(double), "the references need a wider long double");

inline constexpr long double U = 0x1p-53L;

// x - k pi/2 for the nearest k, and k mod 4; pi/2 in four parts of which the
// first three have 33 bits, so that their products by k are exact.
struct Reduced {
    long double r;
    int quadrant;
};

inline Reduced reduce(double x) {
    constexpr long double P1 = 1.57079632673412561417e+00L;
    constexpr long double P2 = 6.07710050630396597660e-11L;
    constexpr long double P3 = 2.02226624871116645580e-21L;
    constexpr long double P4 = 8.47842766036889956997e-32L;
    const long double k = std::nearbyint(static_cast<long double>(x) * 0.63661977236758134308L);
    const long double r = (((x - k * P1) - k * P2) - k * P3) - k * P4;
    return {r, static_cast<int>(static_cast<long long>(k) & 3)};
}

inline long double sin(double x) {
    const Reduced t = reduce(x);
    const long double values[] = {std::sin(t.r), std::cos(t.r), -std::sin(t.r), -std::cos(t.r)};
    return values[t.quadrant];
}

inline long double cos(double x) {
    const Reduced t = reduce(x);
    const long double values[] = {std::cos(t.r), -std::sin(t.r), -std::cos(t.r), std::sin(t.r)};
    return values[t.quadrant];
}

// The spacing of doubles at |y| (y not 0).
inline long double ulp_of(long double y) {
    return std::ldexp(1.0L, std::ilogb(static_cast<double>(y)) - 52);
}

struct Position {
    long double x, y, z;
};

inline long double distance(const Position& a, long double x, long double y, long double z) {
    const long double dx = a.x - x;
    const long double dy = a.y - y;
    const long double dz = a.z - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// X(E) = a (cos E - e) P + b sin E Q for the shared doubles of el: its angles
// in radians as both paths form them, and the obliquity's sine and cosine.
//   anomaly: E, rad (the double a path works with)
inline Position position_at(const ephem::OrbitElements& el, double anomaly) {
    const double node = el.node * ephem::DEG_TO_RAD;
    const double inclination = el.inclination * ephem::DEG_TO_RAD;
    const double omega = el.arg_perihelion * ephem::DEG_TO_RAD;
    const ephem::Obliquity obliquity = ephem::obliquity_at(el.equinox_jd);
    const long double so = obliquity.sin;
    const long double co = obliquity.cos;
    const long double sn = sin(node), cn = cos(node), si = sin(inclination), ci = cos(inclination);
    const long double sw = sin(omega), cw = cos(omega);
    const long double f = cn, g = sn * co, h = sn * so;
    const long double p = -sn * ci, q = cn * ci * co - si * so, s = cn * ci * so + si * co;
    const long double a = el.semimajor_axis;
    const long double e = el.eccentricity;
    const long double along = a * (cos(anomaly) - e);
    const long double side = a * std::sqrt((1.0L - e) * (1.0L + e)) * sin(anomaly);
    return {along * (f * cw + p * sw) + side * (p * cw - f * sw),
            along * (g * cw + q * sw) + side * (q * cw - g * sw),
            along * (h * cw + s * sw) + side * (s * cw - h * sw)};
}

}  // namespace elkard::reference

// The exact path's triangle Sun-Earth-body, as compute_ephemeris forms it on
// its second pass, and the cosine it takes of it (not part of the installed
// library): the tests hold the elongation estimate to this cosine itself.
#pragma once

#include "ephem/ephemeris.hpp"
#include "ephem/vector3.hpp"

namespace ephem {

/// The sides compute_ephemeris's elongation is formed from.
struct ExactTriangle {
    double sun_distance;  ///< R, AU
    double distance;      ///< D, the body's geocentric distance after light-time, AU
    double radius;        ///< r, its radius vector then, AU
};

/// The sides of compute_ephemeris(el, jd, sun): its elongation is
/// triangle_angle(sun_distance, distance, radius), bit for bit.
ExactTriangle exact_triangle(const OrbitElements& el, double jd, Vector3 sun) noexcept;

/// The cosine triangle_angle takes the arc cosine of, before it is held to
/// [-1, 1]: ((side1^2 + side2^2) - opposite^2) / ((side1 + side1) side2).
double triangle_cosine(double side1, double side2, double opposite) noexcept;

}  // namespace ephem

// Orbits of bodies placed at a chosen distance from the Earth: the record
// values of a body whose geocentric position and heliocentric velocity are
// given at its epoch, with the Earth from ERFA. Such orbits reach the close
// approaches that no database of the tests holds.
#pragma once

#include "app/catalogue_format.hpp"

namespace elkard::accuracy {

// A body at its epoch, as seen from the Earth.
struct Placement {
    int year;           // epoch: 0h on this date, taken as TDB
    int month;
    int day;
    double distance;    // from the Earth's centre, AU
    double direction[3];  // towards the body, ICRS axes; any length but 0
    double velocity_offset[3];  // heliocentric velocity minus the Earth's, ICRS axes, AU/day
};

// Record values (elements referred to the ecliptic and equinox of J2000.0,
// mean anomaly at the epoch) of the two-body orbit that passes through the
// placement's position with its velocity.
//   returns: the values; eccentricity 1 or more when the velocity is too
//            large for an ellipse
// Notes:
//   1. Elements from position and velocity in the usual way: angular
//      momentum, eccentricity vector, energy; the Gaussian constant as the
//      Sun's gravity, as for the database's elements.
//   2. The position is the geometric one at the epoch; the light from it
//      left it earlier, so the distance seen differs from the placement's by
//      the body's motion over the light-time (under 1e-5 AU for these).
RecordValues place_body(const Placement& placement) noexcept;

}  // namespace elkard::accuracy

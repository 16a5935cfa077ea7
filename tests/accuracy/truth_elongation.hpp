// The solar elongation of a database record worked out at full precision with
// ERFA, the IAU's fundamental astronomy routines, by a route that shares
// nothing with the tool's ephemeris but the parsed record: the Earth from
// ERFA's full planetary model, the elements rotated into ICRS axes with
// ERFA's J2000 ecliptic, Kepler's equation solved by Newton's method, and the
// light-time iterated until it no longer changes.
#pragma once

#include "app/catalogue_format.hpp"

namespace elkard::accuracy {

// Solar elongation of the record's asteroid at 0h on its epoch date.
//   values: the record's parsed values; angles referred to the ecliptic and
//           equinox of J2000.0, as the database gives them
//   returns: degrees, 0 to 180; not-a-number when the orbit is not an
//            ellipse (semimajor axis above 0, eccentricity from 0 up to but
//            not including 1, finite angles), when the year or the month is
//            outside ERFA's calendar, or when the arithmetic overflows (a
//            semimajor axis of 1e200 AU, say)
// Notes:
//   1. The same quantity as the tool's: the geometric Sun at the epoch and
//      the asteroid where it was when the light left it, with no aberration
//      and no deflection. Only the precision of each step differs.
//   2. The epoch is taken as TDB for the Earth's position; TT and TDB differ
//      by less than 2 ms. A day number past the end of its month runs on into
//      the next, as ERFA's calendar routine computes it.
double truth_elongation(const RecordValues& values) noexcept;

}  // namespace elkard::accuracy

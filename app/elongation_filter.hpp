// The keep-or-drop decision for one database record: how far from the Sun
// the asteroid stood, seen from the Earth, at the epoch of its own elements.
#pragma once

#include "app/catalogue_format.hpp"
#include "ephem/ephemeris.hpp"

namespace elkard {

// The orbit of a record, as the ephemeris library takes it.
//   values: the record's parsed values
//   epoch_jd: Julian Day of the record's epoch (0h of its date)
//   returns: the elements, referred to ELEMENTS_EQUINOX_JD, with the time of
//            perihelion passage derived from the epoch and the mean anomaly
// Notes:
//   1. A blank or zero semimajor axis makes the mean motion infinite and the
//      time of perihelion the epoch itself.
ephem::OrbitElements orbit_of(const RecordValues& values, double epoch_jd) noexcept;

// Julian Day of 0h on the record's epoch date.
double epoch_of(const RecordValues& values) noexcept;

// True when the asteroid's solar elongation at its epoch, in degrees, is at
// least min_elongation.
// Notes:
//   1. An elongation that is not a number (an eccentricity above 1, say)
//      never passes, whatever the minimum.
//   2. A blank or zero semimajor axis puts the body at the Sun: elongation
//      exactly 0, kept only when min_elongation is 0.
bool keep_record(const RecordValues& values, double min_elongation) noexcept;

}  // namespace elkard

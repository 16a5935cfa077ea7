// The keep-or-drop decision for database records: how far from the Sun the
// asteroid stood, seen from the Earth, at the epoch of its own elements.
#pragma once

#include <array>
#include <cstddef>

#include "app/catalogue_format.hpp"
#include "app/sun_cache.hpp"
#include "ephem/calendar.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"

namespace elkard {

// The equinox the catalogue's orbital elements are referred to, Julian Day:
// the equinox date 2000 January 1 taken at 0h, as every date of a record is
// (a whole day, julian_day(2000, 1, 1.0)), not at 12h as J2000.0 is; hence
// half a day before ephem::J2000_JD. The ephemeris precesses the Sun over
// that half day, a rotation of some 0.03 arcsecond.
inline constexpr double ELEMENTS_EQUINOX_JD = ephem::JANUARY_1_2000_JD;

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

// How many records keep_records decides at once (the library takes any
// number and batches them itself; the driver reads this many ahead). Several
// of the library's own batches in a row, so that the code of its estimate
// and that of the record cut each stay in the instruction cache the longer.
inline constexpr std::size_t FILTER_BATCH = 64;

// keep_record for up to FILTER_BATCH records at once, with the Sun taken from
// suns: the same decisions, several times faster.
//   values: the records; only the first count are looked at
//   count:  1 to FILTER_BATCH
//   keep:   receives the decision for each of the first count records
void keep_records(const std::array<RecordValues, FILTER_BATCH>& values, std::size_t count,
                  double min_elongation, SunCache& suns,
                  std::array<bool, FILTER_BATCH>& keep) noexcept;

}  // namespace elkard

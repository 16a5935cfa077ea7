// Compiled as a source of the library is: every header of the library,
// internal/ included, is there.
#include "ephem/angles.hpp"
#include "ephem/calendar.hpp"
#include "ephem/earth_series.hpp"
#include "ephem/elongation_predicate.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/internal/earth_series_tables.hpp"
#include "ephem/internal/elongation_estimate.hpp"
#include "ephem/internal/obliquity.hpp"
#include "ephem/kepler.hpp"
#include "ephem/time_arguments.hpp"
#include "ephem/vector3.hpp"

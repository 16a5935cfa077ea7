// Compiled as a source of the tool is: its own headers, its version and the
// library's installed headers are there.
#include "app/catalogue_format.hpp"
#include "app/driver.hpp"
#include "app/messages.hpp"
#include "app/version.hpp"
#include "ephem/calendar.hpp"
#include "ephem/earth_series.hpp"
#include "ephem/ephemeris.hpp"
#include "ephem/frames.hpp"
#include "ephem/kepler.hpp"
#include "ephem/vector3.hpp"

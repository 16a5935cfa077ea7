// Must not build: the tool sees only the library's installed headers.
#include "ephem/internal/earth_series_tables.hpp"

// Compiled with a flag that changes how operations round: the rounding
// model must stop the build (tests/ephem/CMakeLists.txt).
#include "ephem/internal/rounding_model.hpp"

// The tool itself does nothing at the moments of a run; this file is its own
// object in the library so that the tests' copy of the tool can link another
// definition instead.
#include "app/platform_moments.hpp"

namespace elkard::platform {

void reached(Moment) noexcept {}

}  // namespace elkard::platform

// The stopping copy of the tool, POSIX systems: at the first time it reaches
// the moment named by ELKARD_TEST_STOP_AT it stops itself (SIGSTOP), so that
// a test can send a signal, change a file or kill it at exactly that moment,
// then let it go on (SIGCONT). Only the tests build and run this copy; the
// tool itself reads no environment variable.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/platform_moments.hpp"
#include "tests/support/moment_names.hpp"

namespace elkard::platform {

void reached(Moment moment) noexcept {
    static bool stopped = false;
    const char* wanted = std::getenv("ELKARD_TEST_STOP_AT");
    if (stopped || wanted == nullptr || std::strcmp(wanted, testing::name_of(moment)) != 0) return;
    stopped = true;
    std::raise(SIGSTOP);
}

}  // namespace elkard::platform

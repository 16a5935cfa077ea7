// The stopping copy of the tool, Windows: at the first time it reaches the
// moment named by ELKARD_TEST_STOP_AT it sets the event
// "<ELKARD_TEST_EVENTS>-reached" and waits for "<ELKARD_TEST_EVENTS>-go",
// so that a test can press Ctrl-C or end it at exactly that moment. Only the
// tests build and run this copy; the tool itself reads no environment
// variable.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/platform_moments.hpp"
#include "tests/support/moment_names.hpp"

namespace elkard::platform {

void reached(Moment moment) noexcept {
    static bool stopped = false;
    const char* wanted = std::getenv("ELKARD_TEST_STOP_AT");
    const char* events = std::getenv("ELKARD_TEST_EVENTS");
    if (stopped || wanted == nullptr || events == nullptr ||
        std::strcmp(wanted, testing::name_of(moment)) != 0) {
        return;
    }
    stopped = true;
    const std::string base(events);
    const HANDLE reached_event = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, (base + "-reached").c_str());
    const HANDLE go_event = ::OpenEventA(SYNCHRONIZE, FALSE, (base + "-go").c_str());
    if (reached_event == nullptr || go_event == nullptr) std::abort();
    ::SetEvent(reached_event);
    ::WaitForSingleObject(go_event, INFINITE);
    ::CloseHandle(reached_event);
    ::CloseHandle(go_event);
}

}  // namespace elkard::platform

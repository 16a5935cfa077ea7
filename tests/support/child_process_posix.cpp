#include "tests/support/child_process_posix.hpp"

#include <csignal>

namespace elkard::testing {

void reset_signals_for_exec() noexcept {
    // Every signal's action back to its default (the two that cannot be
    // changed refuse it harmlessly): exec keeps an ignored signal ignored,
    // and so would hand on what a nohup or a shell's trap set for the test.
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace elkard::testing

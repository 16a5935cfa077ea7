// The signals that the tool on POSIX systems treats as its own concern,
// listed once: for the platform file (platform_posix.cpp), which acts on
// them, and for the tests, which send each of them.
#pragma once

#include <signal.h>

namespace elkard::platform {

// The signals whose default action ends the process, but for the real-time
// signals (SIGRTMIN to SIGRTMAX, which are not constants), which count too.
// Before one of them ends a run that writes a named replacement, the run
// removes it (see create_replacement).
inline constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Those of them that prepare_process ignores, so that the write they would
// end fails instead.
inline constexpr int IGNORED_SIGNALS[] = {SIGPIPE, SIGXFSZ};

}  // namespace elkard::platform

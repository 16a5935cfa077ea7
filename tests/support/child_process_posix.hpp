// What a test's child process does before it execs a program, on POSIX
// systems, so that the program meets the system as a user's shell starts it,
// whatever the test itself was started from.
#pragma once

namespace elkard::testing {

// In a child between fork and exec: every signal's action back to its
// default and no signal blocked. A test started under nohup, or from a shell
// that ignores SIGINT and SIGQUIT, hands those on to the programs it starts;
// the tool would then keep them ignored. Async-signal-safe.
void reset_signals_for_exec() noexcept;

}  // namespace elkard::testing

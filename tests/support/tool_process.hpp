// Running the built tool as a separate process, as a user would: in a given
// directory, with its standard output captured and its exit status seen.
//
// Implemented once for POSIX systems (tool_process_posix.cpp) and once for
// Windows (tool_process_windows.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace elkard::testing {

// Where the tool's standard output goes.
enum class Console {
    captured,     // a pipe read by the test (RunResult::output)
    full_device,  // POSIX: /dev/full, where every write fails
    closed_pipe,  // POSIX: a pipe whose reading end is closed before the tool starts
};

// Limits and settings for one run of the tool.
struct RunOptions {
    // POSIX only (a run that asks for them elsewhere throws):
    long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1: none
    long open_files_limit = -1;     // RLIMIT_NOFILE; -1: none
    long address_space_limit = -1;  // RLIMIT_AS in bytes; -1: none
    long stack_limit = -1;          // RLIMIT_STACK in bytes; -1: none
    int umask = 022;
    // Linux: the system refuses to create a file without a name (O_TMPFILE
    // fails with EOPNOTSUPP, as on a file system that lacks it), so that the
    // tool falls back to a named temporary file.
    bool refuse_anonymous_files = false;
    // Linux: every call that sets a file's permissions or owner (fchmod,
    // fchown and their relatives) fails with ENOSYS, as on FUSE and network
    // mounts that do not keep them.
    bool refuse_permission_changes = false;
    // Linux: flock fails with ENOLCK, as on a file system without locks.
    bool refuse_locks = false;
    // Linux: every call that sets or removes an extended attribute (an ACL
    // among them) fails with EOPNOTSUPP, as on a file system without them.
    bool refuse_extended_attributes = false;
    bool refuses_calls() const {
        return refuse_anonymous_files || refuse_permission_changes || refuse_locks ||
               refuse_extended_attributes;
    }
    // POSIX: the tool runs as this user and group (the test must be root);
    // -1: as the test itself.
    int user = -1;
    int group = -1;
    // The program to run in place of the built tool (a copy where another
    // user can reach it, say); empty: the built tool.
    std::filesystem::path program;
    // A program the tool is run under, with its options (strace, say).
    std::vector<std::string> wrapper;
    Console console = Console::captured;
    // Windows only: the tool gets a (hidden) console of its own, the one
    // interrupt() sends Ctrl-C to.
    bool own_console = false;
    // Runs the copy of the tool that stops at the first time it reaches the
    // moment of this name (see app/platform_moments.hpp:
    // "replacement_created", "data_written", "commit_begins",
    // "commit_ends"), until resume(); empty: the tool itself.
    std::string stop_at;
};

struct RunResult {
    // The exit status; -1 when the tool was ended by a signal (POSIX).
    // Windows gives every end an exit code, 0xC000013A for Ctrl-C.
    int exit_status = -1;
    // Everything it wrote to standard output, with line ends as written
    // (the CR LF of a Windows text stream read back as LF).
    std::string output;
};

// The built tool started in the background.
struct RunningTool {
    int pid = -1;
    std::intptr_t process = -1;  // Windows: the process handle
    std::intptr_t output = -1;   // read end of its standard output; -1 when not captured
    // POSIX: the process has already been waited for (it ended before its
    // moment), with this status.
    bool ended = false;
    int wait_status = 0;
    // Windows: the events the stopping copy sets at its moment and waits for.
    std::intptr_t reached_event = -1;
    std::intptr_t go_event = -1;
};

// Starts the built tool in dir with the given arguments.
// Notes:
//   1. When the environment variable ELKARD_TEST_WRAPPER is set, the tool is
//      run under the program it names, with that program's options (words
//      split at blanks), e.g. "valgrind -q --error-exitcode=99".
RunningTool start_elkard(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// Collects the output of a started tool and waits for it to end.
//   term_signal: receives the signal that ended it (POSIX), or 0
RunResult finish_elkard(RunningTool tool, int* term_signal = nullptr);

// Waits until a tool started with stop_at is stopped at its moment.
// Returns false when it ended first.
bool wait_for_moment(RunningTool& tool);

// Lets a tool stopped at its moment go on.
void resume(const RunningTool& tool);

// Runs the built tool in dir with the given arguments.
RunResult run_elkard(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Ctrl-C at the tool's console: SIGINT on POSIX systems, a Ctrl-C event on
// Windows (the tool must have been started with own_console).
void interrupt(const RunningTool& tool);

// Ends the tool at once, without a chance to react: SIGKILL on POSIX
// systems, TerminateProcess on Windows.
void kill_outright(const RunningTool& tool);

// The built tool.
std::filesystem::path built_tool();

// The words of ELKARD_TEST_WRAPPER followed by the tool (or its stopping
// copy) and its arguments.
std::vector<std::string> tool_command(const std::vector<std::string>& args,
                                      const RunOptions& options = {});

}  // namespace elkard::testing

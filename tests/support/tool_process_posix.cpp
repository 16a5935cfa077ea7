// Running the built tool as a child process on POSIX systems.
#include "tests/support/tool_process.hpp"

#include "tests/support/child_process_posix.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#endif

namespace elkard::testing {

namespace fs = std::filesystem;

namespace {

void set_limit(int resource, long value) {
    if (value < 0) return;
    const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    ::setrlimit(resource, &limit);
}

#ifdef __linux__
#if defined(__x86_64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t NATIVE_ARCH = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t NATIVE_ARCH = 0;
#endif
#endif

#ifdef __linux__
using FilterProgram = std::vector<sock_filter>;
#else
using FilterProgram = std::vector<int>;  // never filled: no seccomp
#endif

// A seccomp program under which the system calls the options name fail with
// the error a file system that lacks them gives; empty where none is asked
// for or none can be made here. Built before the fork: the child only
// installs it.
//   anonymous:   every openat that asks for O_TMPFILE fails with EOPNOTSUPP
//   permissions: fchmod, fchown and their relatives fail with ENOSYS
//   locks:       flock fails with ENOLCK
//   attributes:  setting or removing an extended attribute fails with EOPNOTSUPP
FilterProgram refusing_program(const RunOptions& options) {
    FilterProgram program;
#if defined(__linux__) && defined(O_TMPFILE)
    if (NATIVE_ARCH == 0) return program;
    if (!options.refuses_calls()) return program;
    constexpr std::uint32_t TMPFILE_BIT = O_TMPFILE & ~O_DIRECTORY;
    const auto fail_with = [](int error) {
        return sock_filter BPF_STMT(
            BPF_RET | BPF_K,
            SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA));
    };
    program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, NATIVE_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // Each refused call: if the number matches, fail; else go on.
    const auto refuse = [&](long number, int error) {
        program.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
        program.push_back(fail_with(error));
    };
    if (options.refuse_permission_changes) {
        for (const long number :
             {long{SYS_fchmod}, long{SYS_fchmodat}, long{SYS_fchown}, long{SYS_fchownat},
              long{SYS_chmod}, long{SYS_chown}, long{SYS_lchown}}) {
            refuse(number, ENOSYS);
        }
    }
    if (options.refuse_locks) refuse(SYS_flock, ENOLCK);
    if (options.refuse_extended_attributes) {
        for (const long number :
             {long{SYS_setxattr}, long{SYS_lsetxattr}, long{SYS_fsetxattr}, long{SYS_removexattr},
              long{SYS_lremovexattr}, long{SYS_fremovexattr}}) {
            refuse(number, EOPNOTSUPP);
        }
    }
    if (options.refuse_anonymous_files) {
        program.insert(
            program.end(),
            {
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                // The flags, the third argument (its low half on a little-endian system).
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
                BPF_STMT(BPF_ALU | BPF_AND | BPF_K, TMPFILE_BIT),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TMPFILE_BIT, 0, 1),
                fail_with(EOPNOTSUPP),
            });
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
#else
    (void)options;
#endif
    return program;
}

// In the child: installs the program. Returns false where it cannot.
bool install_program(FilterProgram& program) {
#ifdef __linux__
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
    (void)program;
    return false;
#endif
}

}  // namespace

RunningTool start_elkard(const fs::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options) {
    if (options.own_console) throw std::logic_error("own_console is Windows only");
    std::vector<std::string> words = tool_command(args, options);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    int console = pipe_fds[1];
    if (options.console == Console::full_device) {
        console = ::open("/dev/full", O_WRONLY);
        if (console < 0) throw std::runtime_error("cannot open /dev/full");
    }
    if (options.console != Console::captured) {
        // Nobody reads the pipe: closed before the tool can write.
        ::close(pipe_fds[0]);
        pipe_fds[0] = -1;
    }
    FilterProgram program = refusing_program(options);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        reset_signals_for_exec();
        ::dup2(console, STDOUT_FILENO);
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::umask(static_cast<mode_t>(options.umask));
        set_limit(RLIMIT_FSIZE, options.file_size_limit);
        set_limit(RLIMIT_NOFILE, options.open_files_limit);
        set_limit(RLIMIT_AS, options.address_space_limit);
        set_limit(RLIMIT_STACK, options.stack_limit);
        // No core files in the scratch directory from the runs that end by a
        // fault signal (the usual default of a shell).
        set_limit(RLIMIT_CORE, 0);
        if (!options.stop_at.empty()) ::setenv("ELKARD_TEST_STOP_AT", options.stop_at.c_str(), 1);
        if (options.group >= 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(options.group)) != 0)) {
            ::_exit(124);
        }
        if (options.user >= 0 && ::setuid(static_cast<uid_t>(options.user)) != 0) ::_exit(124);
        if (options.refuses_calls() && (program.empty() || !install_program(program))) ::_exit(125);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    if (console != pipe_fds[1]) ::close(console);
    RunningTool tool;
    tool.pid = child;
    tool.output = pipe_fds[0];
    return tool;
}

RunResult finish_elkard(RunningTool tool, int* term_signal) {
    RunResult result;
    const int output = static_cast<int>(tool.output);
    char buffer[4096];
    while (output >= 0) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (output >= 0) ::close(output);
    int status = tool.wait_status;
    if (!tool.ended) {
        while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (term_signal != nullptr) *term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

bool wait_for_moment(RunningTool& tool) {
    int status = 0;
    while (::waitpid(tool.pid, &status, WUNTRACED) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFSTOPPED(status)) return true;
    tool.ended = true;
    tool.wait_status = status;
    return false;
}

void resume(const RunningTool& tool) { ::kill(tool.pid, SIGCONT); }

void interrupt(const RunningTool& tool) { ::kill(tool.pid, SIGINT); }

void kill_outright(const RunningTool& tool) { ::kill(tool.pid, SIGKILL); }

}  // namespace elkard::testing

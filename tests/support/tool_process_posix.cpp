// Running the built tool as a child process on POSIX systems.
#include "tests/support/tool_process.hpp"

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace elkard::testing {

namespace fs = std::filesystem;

RunningTool start_elkard(const fs::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options) {
    std::vector<std::string> words = tool_command(args);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::umask(static_cast<mode_t>(options.umask));
        if (options.file_size_limit >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                               static_cast<rlim_t>(options.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.open_files_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.open_files_limit),
                               static_cast<rlim_t>(options.open_files_limit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    RunningTool tool;
    tool.pid = child;
    tool.output = pipe_fds[0];
    return tool;
}

RunResult finish_elkard(RunningTool tool, int* term_signal) {
    RunResult result;
    const int output = static_cast<int>(tool.output);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output);
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (term_signal != nullptr) *term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

void interrupt(const RunningTool& tool) { ::kill(tool.pid, SIGINT); }

void kill_outright(const RunningTool& tool) { ::kill(tool.pid, SIGKILL); }

}  // namespace elkard::testing

#include "tests/support/test_support.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace elkard::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "elkard-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string sample_database() { return read_file(ELKARD_SAMPLE_DATABASE); }

std::string to_crlf(std::string_view lf_database) {
    std::string out;
    out.reserve(lf_database.size() + lf_database.size() / 200);
    for (const char c : lf_database) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<std::string> records_of(std::string_view lf_database) {
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < lf_database.size()) {
        std::size_t end = lf_database.find('\n', start);
        if (end == std::string_view::npos) end = lf_database.size();
        records.emplace_back(lf_database.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

std::string make_record(std::initializer_list<Placed> fields) {
    std::string record(267, ' ');
    for (const Placed& field : fields) record.replace(field.offset, field.text.size(), field.text);
    if (record.size() != 267) throw std::logic_error("field beyond the record");
    return record;
}

namespace {

// The words of ELKARD_TEST_WRAPPER, split at blanks: a program the tool is
// run under (valgrind, say), with its options. Empty when unset.
std::vector<std::string> wrapper_words() {
    std::vector<std::string> words;
    const char* wrapper = std::getenv("ELKARD_TEST_WRAPPER");
    std::istringstream text(wrapper != nullptr ? wrapper : "");
    for (std::string word; text >> word;) words.push_back(word);
    return words;
}

}  // namespace

RunningTool start_elkard(const fs::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options) {
    std::vector<std::string> words = wrapper_words();
    words.emplace_back(ELKARD_BINARY);
    words.insert(words.end(), args.begin(), args.end());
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
    return {child, pipe_fds[0]};
}

RunResult finish_elkard(RunningTool tool, int* term_signal) {
    RunResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(tool.output_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(tool.output_fd);
    int status = 0;
    while (::waitpid(tool.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (term_signal != nullptr) *term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

RunResult run_elkard(const fs::path& dir, const std::vector<std::string>& args,
                     const RunOptions& options) {
    return finish_elkard(start_elkard(dir, args, options));
}

}  // namespace elkard::testing

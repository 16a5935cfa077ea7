// Helpers shared by the tool's tests: scratch directories, files, database
// records built by hand, and running the built tool as a user would.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace elkard::testing {

// A fresh empty directory, removed with everything in it at the end of scope.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const noexcept { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
        return path_ / name;
    }
    // Names of the entries, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

// The bundled 500-record example database (LF line ends).
std::string sample_database();

// The same records with CR LF line ends.
std::string to_crlf(std::string_view lf_database);

// The lines (without their line ends) of an LF database.
std::vector<std::string> records_of(std::string_view lf_database);

// A 267-character database record: blanks, with texts placed at offsets.
struct Placed {
    std::size_t offset;
    std::string_view text;
};
std::string make_record(std::initializer_list<Placed> fields);

// Limits and settings for one run of the tool.
struct RunOptions {
    long file_size_limit = -1;   // RLIMIT_FSIZE in bytes; -1: none
    long open_files_limit = -1;  // RLIMIT_NOFILE; -1: none
    int umask = 022;
};

struct RunResult {
    int exit_status = -1;  // -1 when the tool did not exit normally
    std::string output;    // everything it wrote to standard output
};

// The built tool started in the background.
struct RunningTool {
    int pid = -1;
    int output_fd = -1;  // read end of its standard output
};

// Starts the built tool in dir with the given arguments.
// Notes:
//   1. When the environment variable ELKARD_TEST_WRAPPER is set, the tool is
//      run under the program it names, with that program's options (words
//      split at blanks), e.g. "valgrind -q --error-exitcode=99".
RunningTool start_elkard(const std::filesystem::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options = {});

// Collects the output of a started tool and waits for it to end.
//   term_signal: receives the signal that ended it, or 0
RunResult finish_elkard(RunningTool tool, int* term_signal = nullptr);

// Runs the built tool in dir with the given arguments.
RunResult run_elkard(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     const RunOptions& options = {});

}  // namespace elkard::testing

// Helpers shared by the tool's tests: scratch directories, files, database
// records built by hand, a captured console (captured_console.hpp), and
// (tool_process.hpp) running the built tool as a user would.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/captured_console.hpp"
#include "tests/support/tool_process.hpp"

namespace elkard::testing {

// What the tool prints first on every run, and the notices of a run without
// options.
inline const std::string BANNER =
    "ELKARD v1.4\nConvert an ELKARD asteroid database to Tavrin format\n\n";
inline const std::string DEFAULT_NOTICES =
    "Will process all asteroids\nWill output asteroids independent of elongation\n";
inline const std::string NOTICES = BANNER + DEFAULT_NOTICES;

// The summary of a run that completes.
std::string summary(int processed, int written);

// The content of an earlier catalogue, which a failed run must leave as it was.
inline const std::string OLD_CATALOGUE = "an earlier catalogue\r\n";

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

// A scratch directory set up for a run that is to replace an earlier
// catalogue: the database as elkard.dat, OLD_CATALOGUE as asteroid.cat.
class RunDir : public ScratchDir {
public:
    explicit RunDir(std::string_view database);
};

// The entries of a RunDir that a run left as it found them, or in which it
// replaced only the catalogue: nothing of its own left behind.
inline const std::vector<std::string> UNTOUCHED{"asteroid.cat", "elkard.dat"};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

// The bundled 500-record example database (LF line ends), copies times
// over.
std::string sample_database(int copies = 1);

// The catalogue a complete run of the tool writes for the database (with
// args); throws when the run fails.
std::string catalogue_of(const std::string& database, const std::vector<std::string>& args = {});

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

}  // namespace elkard::testing

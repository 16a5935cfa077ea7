/*
 * Prepares the files a test feeds to the tool, builds its command line and reads back what it
 * wrote. A scratch directory holds one run's files and takes them with it when it goes out of
 * scope. Files are read and written in binary, so line ends reach a comparison byte for byte.
 * Failures to set up or read something are thrown, not returned.
 */
#include "tests/support/test_support.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace elkard::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // One generator serves every directory of the process, so successive names differ; the clock
    // is mixed in with random_device to keep the seeds of separate processes apart.
    static std::mt19937_64 names(std::random_device{}() ^
                                 static_cast<std::uint64_t>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "elkard-test-%016llx",
                      static_cast<unsigned long long>(names()));
        // False means the name is already taken, and another is drawn; other failures throw at
        // once.
        if (fs::create_directory(base / name)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory in " + base.string());
}

ScratchDir::~ScratchDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order; sorting allows comparison with a fixed list such
    // as UNTOUCHED.
    std::sort(names.begin(), names.end());
    return names;
}

RunDir::RunDir(std::string_view database) {
    write_file(*this / "elkard.dat", database);
    write_file(*this / "asteroid.cat", OLD_CATALOGUE);
}

std::string summary(int processed, int written) {
    return "Number of asteroids processed: " + std::to_string(processed) +
           "\nNumber of asteroids written to file: " + std::to_string(written) +
           "\nAsteroid catalog \"asteroid.cat\" created.\n";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream content;
    // For an empty file this sets only content's fail bit, and the result is an empty string.
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open leaves the stream failed too, so this one test covers both opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string sample_database(int copies) {
    const std::string one = read_file(ELKARD_SAMPLE_DATABASE);
    std::string database;
    database.reserve(one.size() * static_cast<std::size_t>(copies));
    for (int copy = 0; copy < copies; ++copy) database += one;
    return database;
}

std::string catalogue_of(const std::string& database, const std::vector<std::string>& args) {
    // No earlier asteroid.cat is put here, so the catalogue read below can only come from this
    // run.
    ScratchDir dir;
    write_file(dir / "elkard.dat", database);
    if (run_elkard(dir.path(), args).exit_status != 0) {
        throw std::runtime_error("reference run failed");
    }
    return read_file(dir / "asteroid.cat");
}

std::string to_crlf(std::string_view lf_database) {
    std::string out;
    // Room for one CR per 200 bytes: 500 records of 267 characters plus LF are 134000 bytes, which
    // reserves 670 extra where 500 are needed.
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
        // A last line without LF still counts, while a final LF adds no empty record: "a\n\nb" and
        // "a\n\nb\n" both give "a", "", "b".
        if (end == std::string_view::npos) end = lf_database.size();
        records.emplace_back(lf_database.substr(start, end - start));
        start = end + 1;
    }
    return records;
}

std::string make_record(std::initializer_list<Placed> fields) {
    std::string record(267, ' ');
    for (const Placed& field : fields) record.replace(field.offset, field.text.size(), field.text);
    // replace() lengthens the string when a text runs past the end: four characters at offset 265
    // make 269. An offset above 267 has already thrown std::out_of_range.
    if (record.size() != 267) throw std::logic_error("field beyond the record");
    return record;
}

fs::path built_tool() { return fs::absolute(ELKARD_BINARY); }

std::vector<std::string> tool_command(const std::vector<std::string>& args,
                                      const RunOptions& options) {
    // The words of ELKARD_TEST_WRAPPER, split at blanks: a program the tool
    // is run under (valgrind, say), with its options.
    std::vector<std::string> words;
    const char* wrapper = std::getenv("ELKARD_TEST_WRAPPER");
    std::istringstream text(wrapper != nullptr ? wrapper : "");
    for (std::string word; text >> word;) words.push_back(word);
    words.insert(words.end(), options.wrapper.begin(), options.wrapper.end());
    // An explicit program wins over stop_at, which otherwise selects the stopping copy.
    const fs::path program = !options.program.empty() ? options.program
                             : options.stop_at.empty() ? built_tool()
                                                       : fs::path(ELKARD_STOPPING_BINARY);
    // Made absolute because the tool is run in another directory, where a relative path would no
    // longer lead to it.
    words.push_back(fs::absolute(program).string());
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

RunResult run_elkard(const fs::path& dir, const std::vector<std::string>& args,
                     const RunOptions& options) {
    return finish_elkard(start_elkard(dir, args, options));
}

}  // namespace elkard::testing

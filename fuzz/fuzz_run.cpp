// A whole run of the tool on any "elkard.dat", in a scratch directory that
// already holds an "asteroid.cat". Either the run succeeds, and the console
// shows the banner, the notices and a summary whose counts match the new
// catalogue line for line, or it fails with status 1 after exactly one
// failure message and the earlier catalogue is still there byte for byte.
// Either way no temporary file is left and no descriptor stays open.
//
// Input: one byte choosing the command line (low three bits), whether an
// earlier catalogue exists (bit 3) and the reader's block size (high four
// bits: the tool's own block or a small one), then the database's bytes.
// With a small block the database is repeated until it spans more than two
// blocks: the reader refills as it does past the tool's megabyte, and, since
// most of the small sizes are no whole number of records, records straddle
// two blocks. Every run stays small and quick, and is checked line by line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/catalogue_format.hpp"
#include "app/conversion_workers.hpp"
#include "app/database_file.hpp"
#include "app/driver.hpp"
#include "app/elongation_filter.hpp"
#include "fuzz/check.hpp"
#include "tests/support/captured_console.hpp"

namespace {

namespace fs = std::filesystem;

const std::string BANNER = "ELKARD v1.4\nConvert an ELKARD asteroid database to Tavrin format\n\n";
const std::string OLD_CATALOGUE = "an earlier catalogue\r\nwith two lines\r\n";
const std::string BAD_LENGTH = "Input file has incorrect record length.";
constexpr std::size_t LINE = 137;  // 135 characters and CR LF

// Read blocks: the tool's own, then small ones, some a whole number of
// records of one length (536 and 804 for LF, 538 and 807 for CR LF), most
// not, so that records straddle two blocks.
constexpr std::size_t READ_BLOCKS[] = {elkard::READ_BLOCK_SIZE,
                                       269, 270, 300, 333, 512, 536, 537, 538,
                                       600, 804, 805, 807, 1000, 1024, 4096};

// The command lines a run is tried with, and what each one means.
struct CommandLine {
    std::vector<std::string> args;
    std::optional<long> limit;      // -n
    std::optional<double> minimum;  // -e
    std::string notices;
};

const CommandLine COMMAND_LINES[] = {
    {{}, {}, {}, "Will process all asteroids\nWill output asteroids independent of elongation\n"},
    {{"-n", "0"}, 0, {}, "Will process 0 asteroids\nWill output asteroids independent of elongation\n"},
    {{"-n1"}, 1, {}, "Will process 1 asteroids\nWill output asteroids independent of elongation\n"},
    {{"-n", "3"}, 3, {}, "Will process 3 asteroids\nWill output asteroids independent of elongation\n"},
    {{"-e", "0"}, {}, 0.0,
     "Will process all asteroids\nWill only output asteroids with elongation greater than "
     "0.000000  degrees\n"},
    {{"-e30"}, {}, 30.0,
     "Will process all asteroids\nWill only output asteroids with elongation greater than "
     "30.000000  degrees\n"},
    {{"-e", "90", "-n", "2"}, 2, 90.0,
     "Will process 2 asteroids\nWill only output asteroids with elongation greater than "
     "90.000000  degrees\n"},
    {{"-e", "180"}, {}, 180.0,
     "Will process all asteroids\nWill only output asteroids with elongation greater than "
     "180.000000  degrees\n"},
};

fs::path scratch;
fs::path home;

int lowest_free_descriptor() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    FUZZ_REQUIRE(fd >= 0);
    ::close(fd);
    return fd;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    FUZZ_REQUIRE(static_cast<bool>(in));
    std::string content(fs::file_size(path), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    FUZZ_REQUIRE(in.gcount() == static_cast<std::streamsize>(content.size()));
    return content;
}

void write_file(const fs::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    FUZZ_REQUIRE(static_cast<bool>(out.flush()));
}

std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void empty_scratch() {
    for (const auto& entry : fs::directory_iterator(scratch)) fs::remove_all(entry.path());
}

void remove_scratch() {
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

// Record length: CR LF after the first record's 267 characters gives 269,
// anything else 268 (a first record that ends otherwise can still be the
// only one).
std::size_t record_length_of(std::string_view database) {
    return database.size() >= 269 && database.substr(267, 2) == "\r\n" ? 269 : 268;
}

// Where the filler at the end of the database begins: the longest tail of
// empty lines, lines of blanks and Ctrl-Z bytes, every blank followed, after
// any further blanks, by a CR or LF. Found from the end backwards.
std::size_t filler_start(std::string_view database) {
    std::size_t start = database.size();
    bool line_end_ahead = false;  // the first byte after the blanks here is CR or LF
    while (start > 0) {
        const char c = database[start - 1];
        if (c == ' ') {
            if (!line_end_ahead) break;
        } else if (c == '\n' || c == '\r') {
            line_end_ahead = true;
        } else if (c == '\x1A') {
            line_end_ahead = false;
        } else {
            break;
        }
        --start;
    }
    return start;
}

// The database's records by the rule: 267 characters and the line end of
// the length; the last may instead end in anything, or nothing, as long as
// only filler follows its 267 characters, none of which is CR, LF or NUL and
// not all of which are blanks and Ctrl-Z. No record starts in the filler at the
// end. Where no record starts by that rule before the filler, damaged is the
// number (from 1) of the record that should have started there.
struct Records {
    std::vector<std::string_view> records;
    std::size_t damaged = 0;
};

Records records_of(std::string_view database, std::size_t length) {
    const std::string_view line_end = length == 268 ? "\n" : "\r\n";
    const std::size_t filler = filler_start(database);
    Records split;
    for (std::size_t at = 0; at < filler;) {
        const std::string_view rest = database.substr(at);
        if (rest.size() >= length && rest.substr(267, line_end.size()) == line_end) {
            split.records.push_back(rest.substr(0, length));
            at += length;
            continue;
        }
        const std::string_view text = rest.substr(0, 267);
        if (text.size() == 267 && at + 267 >= filler &&
            text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
            text.find_first_not_of(" \x1A") != std::string_view::npos) {
            split.records.push_back(text);
        } else {
            split.damaged = split.records.size() + 1;
        }
        break;
    }
    return split;
}

struct Run {
    int status;
    std::string console;
};

Run run_in_scratch(const CommandLine& command_line, std::size_t read_block, std::size_t threads) {
    elkard::fuzz::ArgumentVector command(command_line.args);
    elkard::testing::CapturedConsole console;
    FUZZ_REQUIRE(::chdir(scratch.c_str()) == 0);
    const int status =
        elkard::run_program(command.argc(), command.argv(), console.file(), read_block, threads);
    FUZZ_REQUIRE(::chdir(home.c_str()) == 0);
    return Run{status, console.text()};
}

// The line and the decision for one record, as the tool must make them.
struct Expected {
    std::vector<std::string> lines;
    std::size_t processed = 0;
};

Expected expected_catalogue(const std::vector<std::string_view>& records,
                            const CommandLine& command_line) {
    Expected expected;
    const std::size_t count =
        command_line.limit ? std::min(records.size(), static_cast<std::size_t>(*command_line.limit))
                           : records.size();
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<char> record(records[i].begin(), records[i].end());
        elkard::CatalogueLine line;
        const elkard::RecordValues values = elkard::convert_record(record, line);
        if (elkard::keep_record(values, command_line.minimum.value_or(0.0))) {
            expected.lines.emplace_back(std::string(line.begin(), line.end()) + "\r\n");
        }
    }
    expected.processed = count;
    return expected;
}

std::string summary(std::size_t processed, std::size_t written) {
    return "Number of asteroids processed: " + std::to_string(processed) +
           "\nNumber of asteroids written to file: " + std::to_string(written) +
           "\nAsteroid catalog \"asteroid.cat\" created.\n";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    home = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "elkard-fuzz-XXXXXX").string();
    FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
    scratch = pattern;
    std::atexit(remove_scratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static_assert(std::size(COMMAND_LINES) == 8 && std::size(READ_BLOCKS) == 16);
    const CommandLine& command_line = COMMAND_LINES[data[0] & 7];
    const bool earlier_catalogue = (data[0] & 8) == 0;
    const std::size_t read_block = READ_BLOCKS[data[0] >> 4];
    std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    if (read_block != elkard::READ_BLOCK_SIZE && !content.empty()) {
        const std::string once = content;
        while (content.size() <= 2 * read_block) content += once;
    }
    const std::string_view database = content;

    empty_scratch();
    write_file(scratch / "elkard.dat", database);
    if (earlier_catalogue) write_file(scratch / "asteroid.cat", OLD_CATALOGUE);

    const int free_descriptor = lowest_free_descriptor();
    // Any number of threads: the same catalogue, whichever converts what.
    const std::size_t threads = 1 + size % elkard::ConversionWorkers::MAX_THREADS;
    const Run run = run_in_scratch(command_line, read_block, threads);
    FUZZ_REQUIRE(lowest_free_descriptor() == free_descriptor);
    FUZZ_REQUIRE(read_file(scratch / "elkard.dat") == database);
    const std::string before = BANNER + command_line.notices;

    const std::size_t record_length = record_length_of(database);
    const Records split = records_of(database, record_length);
    // A failed run: its one message, and the directory as it was.
    const auto require_failure = [&](const std::string& message) {
        FUZZ_REQUIRE(run.status == 1);
        FUZZ_REQUIRE(run.console == before + message);
        if (earlier_catalogue) {
            FUZZ_REQUIRE((entries() == std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
            FUZZ_REQUIRE(read_file(scratch / "asteroid.cat") == OLD_CATALOGUE);
        } else {
            FUZZ_REQUIRE(entries() == std::vector<std::string>{"elkard.dat"});
        }
    };
    // The first record is judged whatever the limit.
    if (split.records.empty() || split.damaged == 1) {
        require_failure(BAD_LENGTH);
        return 0;
    }
    // Records after the limit are not read, so not judged.
    if (split.damaged != 0 &&
        (!command_line.limit || split.damaged <= static_cast<std::size_t>(*command_line.limit))) {
        require_failure("Input file has incorrect record length at record " +
                        std::to_string(split.damaged) + ".");
        return 0;
    }

    FUZZ_REQUIRE(run.status == 0);
    FUZZ_REQUIRE((entries() == std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
    const std::string catalogue = read_file(scratch / "asteroid.cat");
    const std::vector<std::string_view>& records = split.records;

    // The catalogue: whole lines of 135 characters and CR LF, no NUL.
    FUZZ_REQUIRE(catalogue.size() % LINE == 0);
    FUZZ_REQUIRE(catalogue.find('\0') == std::string::npos);
    const std::size_t lines = catalogue.size() / LINE;
    for (std::size_t i = 0; i < lines; ++i) {
        FUZZ_REQUIRE(std::string_view(catalogue).substr(i * LINE + LINE - 2, 2) == "\r\n");
    }

    // Each line the cut of its own record, exactly the records that pass.
    const Expected expected = expected_catalogue(records, command_line);
    FUZZ_REQUIRE(run.console == before + summary(expected.processed, expected.lines.size()));
    FUZZ_REQUIRE(lines == expected.lines.size());
    for (std::size_t i = 0; i < lines; ++i) {
        FUZZ_REQUIRE(std::string_view(catalogue).substr(i * LINE, LINE) == expected.lines[i]);
    }
    return 0;
}

// Any argument vector ends in one of the outcomes the command line allows,
// the same one every time: the settings and notices of a run, or exactly one
// error (an illegal option with the usage line, an elongation outside 0-180,
// a negative limit) with status 1 and nothing else on the console.
//
// The expected outcome comes from a second, deliberately plain reading of
// the command line: options are "-n" or "-e" followed by their value in the
// same argument or in the next one, and end at the first argument that is
// not an option, at a lone "-" or after "--".
//
// Input: the arguments after the program name, separated by NUL bytes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/number_parse.hpp"
#include "app/options.hpp"
#include "fuzz/check.hpp"
#include "tests/support/captured_console.hpp"

namespace {

constexpr std::size_t MAX_ARGUMENTS = 64;

const std::string USAGE =
    "Illegal option\nUsage: elkard.exe -n <number to process> -e <min Elongation to keep>\n";
const std::string RANGE = "Error: min elongation must be between 0 and 180 degrees\n";
const std::string NEGATIVE = "Error: number to process must not be negative\n";

struct Outcome {
    elkard::ConversionSettings settings;
    std::optional<int> exit_status;
    std::string console;
};

std::string printed(const char* format, auto value) {
    char text[512];
    const int length = std::snprintf(text, sizeof text, format, value);
    FUZZ_REQUIRE(length >= 0 && static_cast<std::size_t>(length) < sizeof text);
    return text;
}

Outcome expected_outcome(const std::vector<std::string>& args) {
    Outcome out;
    elkard::ConversionSettings& s = out.settings;
    const auto fail = [&](const std::string& message) {
        out.exit_status = 1;
        out.console = message;
        return out;
    };
    std::size_t i = 0;
    while (i < args.size()) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') break;  // not an option, or a lone "-"
        ++i;
        if (arg == "--") break;
        const char letter = arg[1];
        if (letter != 'n' && letter != 'e') return fail(USAGE);
        std::string value;
        if (arg.size() > 2) {
            value = arg.substr(2);
        } else if (i < args.size()) {
            value = args[i++];
        } else {
            return fail(USAGE);
        }
        if (letter == 'n') {
            s.process_all = false;
            s.limit = elkard::parse_int(value);
            if (s.limit < 0) return fail(NEGATIVE);
        } else {
            s.filter_on = true;
            s.min_elongation = elkard::parse_decimal(value);
            if (!(s.min_elongation >= 0.0 && s.min_elongation <= 180.0)) return fail(RANGE);
        }
    }
    for (; i < args.size(); ++i) out.console += "Non-option argument " + args[i] + "\n";
    out.console += s.process_all ? std::string("Will process all asteroids\n")
                                 : printed("Will process %d asteroids\n", s.limit);
    out.console += s.filter_on
                       ? printed("Will only output asteroids with elongation greater than %f  "
                                 "degrees\n",
                                 s.min_elongation)
                       : std::string("Will output asteroids independent of elongation\n");
    return out;
}

Outcome actual_outcome(std::vector<std::string> args) {
    elkard::fuzz::ArgumentVector command(std::move(args));
    elkard::testing::CapturedConsole console;
    const elkard::CommandLine command_line =
        elkard::parse_settings(command.argc(), command.argv(), console.file());
    return Outcome{command_line.settings, command_line.exit_status, console.text()};
}

bool same(const elkard::ConversionSettings& a, const elkard::ConversionSettings& b) {
    return a.process_all == b.process_all && a.limit == b.limit && a.filter_on == b.filter_on &&
           std::bit_cast<std::uint64_t>(a.min_elongation) ==
               std::bit_cast<std::uint64_t>(b.min_elongation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size > 0) {
        const char* text = reinterpret_cast<const char*>(data);
        std::size_t start = 0;
        for (std::size_t i = 0; i <= size; ++i) {
            if (i == size || text[i] == '\0') {
                args.emplace_back(text + start, i - start);
                start = i + 1;
            }
        }
    }
    if (args.size() > MAX_ARGUMENTS) return -1;  // not worth keeping in the corpus

    const Outcome expected = expected_outcome(args);
    const Outcome first = actual_outcome(args);
    const Outcome second = actual_outcome(args);

    FUZZ_REQUIRE(first.exit_status == expected.exit_status);
    FUZZ_REQUIRE(first.console == expected.console);
    if (!expected.exit_status) FUZZ_REQUIRE(same(first.settings, expected.settings));

    FUZZ_REQUIRE(second.exit_status == first.exit_status);
    FUZZ_REQUIRE(second.console == first.console);
    FUZZ_REQUIRE(same(second.settings, first.settings));
    return 0;
}

// The command line: every form of -n and -e the scanner accepts, the notices,
// and which faulty option decides how a run ends.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

// What one run of parse_settings leaves behind: its return value and the text it wrote to the
// console, so that a test can check both.
struct Parsed {
    CommandLine command_line;
    std::string console;
};

// Builds the argument vector as main would receive it: a program name at index 0, then the
// arguments, then a null pointer that the count leaves out. With {"-n", "25"} the count is 3 and
// argv holds four pointers. Taking args by value gives writable strings that live until the call
// returns.
Parsed parse(std::vector<std::string> args) {
    // This has to come before the pointers are collected: inserting shifts the strings and may
    // reallocate them, which would leave earlier data() pointers dangling.
    args.insert(args.begin(), "elkard");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const testing::CapturedConsole console;
    // Members of a braced list are initialised from left to right, so parse_settings has finished
    // writing before text() is read.
    return {parse_settings(static_cast<int>(args.size()), argv.data(), console.file()),
            console.text()};
}

const std::string ALL = "Will process all asteroids\n";
const std::string NO_FILTER = "Will output asteroids independent of elongation\n";
// Expected for a missing value as well as for an unknown letter: {"-n"} and {"-x"} both end with
// this text.
const std::string USAGE =
    "Illegal option\nUsage: elkard.exe -n <number to process> -e <min Elongation to keep>\n";
const std::string RANGE = "Error: min elongation must be between 0 and 180 degrees\n";
const std::string NEGATIVE = "Error: number to process must not be negative\n";

std::string limit(int n) { return "Will process " + std::to_string(n) + " asteroids\n"; }
// Takes the number already written out, so the rows state the printed digits themselves: 12.5 must
// appear as 12.500000. The two blanks before "degrees" are part of the expected text.
std::string filter(const std::string& six_decimals) {
    return "Will only output asteroids with elongation greater than " + six_decimals +
           "  degrees\n";
}

struct Case {
    std::vector<std::string> args;
    std::string console;
    int exit_status;  // -1: the run goes on
};

TEST(ParseSettings, ConsoleAndOutcome) {
    // Expected text has a fixed order: notices about non-option arguments, then the limit, then
    // the filter, even where -e precedes -n on the command line. A failing row expects its error
    // message alone, without the limit and filter lines.
    const Case cases[] = {
        {{}, ALL + NO_FILTER, -1},
        {{"-n25"}, limit(25) + NO_FILTER, -1},
        {{"-n", "25"}, limit(25) + NO_FILTER, -1},
        {{"-e30"}, ALL + filter("30.000000"), -1},
        {{"-e", "30"}, ALL + filter("30.000000"), -1},
        {{"-e", "12.5", "-n", "3"}, limit(3) + filter("12.500000"), -1},
        {{"-e", "abc"}, ALL + filter("0.000000"), -1},
        {{"-e", "180"}, ALL + filter("180.000000"), -1},
        {{"-e", "0"}, ALL + filter("0.000000"), -1},
        {{"-n", "5", "-n", "7"}, limit(7) + NO_FILTER, -1},  // the later one counts
        {{"-n", "-e"}, limit(0) + NO_FILTER, -1},  // "-e" is the value of -n
        {{"-n", "99999999999"}, limit(2147483647) + NO_FILTER, -1},
        {{"-n", "0"}, limit(0) + NO_FILTER, -1},
        // Arguments after the options are reported and not obeyed.
        {{"--", "-n", "5"},
         "Non-option argument -n\nNon-option argument 5\n" + ALL + NO_FILTER, -1},
        {{"file", "-n", "5"},
         "Non-option argument file\nNon-option argument -n\nNon-option argument 5\n" + ALL +
             NO_FILTER,
         -1},
        {{"-n", "2", "-", "x"}, "Non-option argument -\nNon-option argument x\n" + limit(2) +
                                    NO_FILTER, -1},
        // Failures: the first faulty option decides.
        {{"-x"}, USAGE, 1},
        {{"-:"}, USAGE, 1},
        {{"-n"}, USAGE, 1},
        {{"-e"}, USAGE, 1},
        {{"-e", "180.000001"}, RANGE, 1},
        {{"-e", "-5"}, RANGE, 1},
        {{"-e", "1e400"}, RANGE, 1},
        {{"-e", "200", "-x"}, RANGE, 1},
        {{"-x", "-e", "200"}, USAGE, 1},
        {{"-n", "-3"}, NEGATIVE, 1},
        {{"-n", "-3", "-e", "200"}, NEGATIVE, 1},
        {{"-e", "200", "-n", "-3"}, RANGE, 1},
        {{"-x", "-n", "-3"}, USAGE, 1},
        {{"-e", "45", "stray", "-x"}, "Non-option argument stray\nNon-option argument -x\n" +
                                          ALL + filter("45.000000"), -1},
    };
    for (const Case& c : cases) {
        // Brackets around each argument show in a failure message where one ends and the next
        // begins, so {"-n25"} and {"-n", "25"} stay distinguishable.
        std::string shown;
        for (const std::string& arg : c.args) shown += " [" + arg + "]";
        const Parsed parsed = parse(c.args);
        EXPECT_EQ(parsed.console, c.console) << shown;
        EXPECT_EQ(parsed.command_line.exit_status.value_or(-1), c.exit_status) << shown;
    }
}

// Checks the stored values themselves, which the console text shows only indirectly. The limit is
// compared only where process_all is false.
TEST(ParseSettings, SettingsValues) {
    const ConversionSettings none = parse({}).command_line.settings;
    EXPECT_TRUE(none.process_all);
    EXPECT_FALSE(none.filter_on);
    EXPECT_EQ(none.min_elongation, 0.0);

    const ConversionSettings both = parse({"-n25", "-e", "30.5"}).command_line.settings;
    EXPECT_FALSE(both.process_all);
    EXPECT_EQ(both.limit, 25);
    EXPECT_TRUE(both.filter_on);
    EXPECT_EQ(both.min_elongation, 30.5);

    const ConversionSettings after_dashes = parse({"--", "-n", "5"}).command_line.settings;
    EXPECT_TRUE(after_dashes.process_all);
}

TEST(NextOption, StopsAtTheFirstNonOptionAndKeepsItsIndex) {
    // The strings are named, non-const objects because argv needs writable char pointers that stay
    // valid through every call below.
    std::string words[] = {"elkard", "-n5", "-e", "7", "rest", "-n", "1"};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(),
                    words[4].data(), words[5].data(), words[6].data(), nullptr};
    OptionState state;
    ASSERT_EQ(next_option(state, 7, argv), 'n');
    EXPECT_STREQ(state.argument, "5");
    ASSERT_EQ(next_option(state, 7, argv), 'e');
    EXPECT_STREQ(state.argument, "7");
    EXPECT_EQ(next_option(state, 7, argv), -1);
    // "-n5" takes one element and "-e" "7" takes two, so scanning from index 1 stops at 4, the
    // position of "rest". The later "-n" "1" is never scanned as an option.
    EXPECT_EQ(state.index, 4);
    EXPECT_STREQ(state.argument, "rest");
    EXPECT_EQ(next_option(state, 7, argv), -1);  // and stays there
    EXPECT_EQ(state.index, 4);
}

// With a count of 0 there is not even a program name to skip; the scan must end at once and leave
// argument null.
TEST(NextOption, EmptyArgumentVector) {
    char* argv[] = {nullptr};
    OptionState state;
    EXPECT_EQ(next_option(state, 0, argv), -1);
    EXPECT_EQ(state.argument, nullptr);
}

}  // namespace
}  // namespace elkard

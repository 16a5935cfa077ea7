/*
 * Turns the command line into conversion settings. parse_settings calls next_option until it
 * returns -1, and OptionState carries the position from one call to the next. The first fault
 * prints its message and returns with an exit status set, so the notices appear only after a clean
 * scan.
 */
#include "app/options.hpp"

#include <cstdlib>
#include <cstring>

#include "app/messages.hpp"
#include "app/number_parse.hpp"

namespace elkard {

namespace {

// The option string: -n and -e, each taking a value.
constexpr const char OPTION_STRING[] = "n:e:";

// Prints the one-line usage text.
void print_usage(std::FILE* console) {
    // The first two pieces have no line end, so the three calls in this order make one line.
    std::fputs(message::USAGE_PROGRAM, console);
    std::fputs(message::USAGE_LIMIT, console);
    std::fputs(message::USAGE_ELONGATION, console);
}

}  // namespace

int next_option(OptionState& state, int argc, char* const argv[]) noexcept {
    if (state.index == 0) state.next_char = nullptr;
    state.argument = nullptr;

    // A new argument is taken only when the current cluster is used up.
    if (state.next_char == nullptr || *state.next_char == '\0') {
        if (state.index == 0) state.index = 1;
        if (state.index >= argc || argv[state.index][0] != '-' ||
            std::strcmp(argv[state.index], "-") == 0) {
            if (state.index < argc) state.argument = argv[state.index];
            return -1;
        }
        if (std::strcmp(argv[state.index], "--") == 0) {
            ++state.index;
            if (state.index < argc) state.argument = argv[state.index];
            return -1;
        }
        state.next_char = argv[state.index] + 1;
        // The index moves on before any letter is read, so a separate value is already at
        // argv[index]: for "-n 25", index goes from 1 to 2 here and to 3 once 25 is taken.
        ++state.index;
    }

    const char letter = *state.next_char++;
    const char* entry = std::strchr(OPTION_STRING, letter);
    // The colon is in OPTION_STRING only as a marker, so strchr would find it; it must be refused
    // by name.
    if (entry == nullptr || letter == ':') return '?';
    if (entry[1] != ':') return letter;

    if (*state.next_char != '\0') {
        state.argument = state.next_char;
        // The rest of the argument was the value; without this reset the next call would read "25"
        // of "-n25" as option letters.
        state.next_char = nullptr;
        return letter;
    }
    if (state.index >= argc) return '?';
    state.argument = argv[state.index];
    ++state.index;
    return letter;
}

CommandLine parse_settings(int argc, char* const argv[], std::FILE* console) {
    CommandLine result;
    ConversionSettings& settings = result.settings;
    OptionState state;

    for (int letter; (letter = next_option(state, argc, argv)) != -1;) {
        switch (letter) {
            case 'n':
                // Text without a number gives 0, so "-n abc" sets a limit of 0, not an error.
                settings.limit = parse_int(state.argument);
                settings.process_all = false;
                if (settings.limit < 0) {
                    std::fputs(message::NEGATIVE_LIMIT, console);
                    result.exit_status = EXIT_FAILURE;
                    return result;
                }
                break;
            case 'e':
                settings.min_elongation = parse_decimal(state.argument);
                settings.filter_on = true;
                // Both ends are allowed, and an overflowing value arrives as infinity and is
                // refused here.
                if (settings.min_elongation > 180.0 || settings.min_elongation < 0.0) {
                    std::fputs(message::ELONGATION_RANGE, console);
                    result.exit_status = EXIT_FAILURE;
                    return result;
                }
                break;
            default:
                std::fputs(message::ILLEGAL_OPTION, console);
                print_usage(console);
                result.exit_status = EXIT_FAILURE;
                return result;
        }
    }

    // Scanning has stopped for good, so in "foo -n 5" all three arguments are reported and -n has
    // no effect.
    for (int i = state.index; i < argc; ++i) {
        std::fprintf(console, message::NON_OPTION_ARGUMENT, argv[i]);
    }

    if (settings.process_all) {
        std::fputs(message::PROCESS_ALL, console);
    } else {
        std::fprintf(console, message::PROCESS_LIMIT, settings.limit);
    }
    if (settings.filter_on) {
        std::fprintf(console, message::FILTER_ON, settings.min_elongation);
        std::fputs(message::FILTER_ON_UNIT, console);
    } else {
        std::fputs(message::FILTER_OFF, console);
    }
    return result;
}

}  // namespace elkard

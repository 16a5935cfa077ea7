// The command line: a small short-option scanner for the option string
// "n:e:", and the settings it yields.
#pragma once

#include <cstdio>
#include <optional>

namespace elkard {

// What the command line asks for.
struct ConversionSettings {
    bool process_all = true;      // cleared by -n
    int limit = 0;                // -n: how many records to read
    bool filter_on = false;       // set by -e
    double min_elongation = 0.0;  // -e, degrees; the threshold even without -e
};

// State of one scan, kept between calls of next_option.
struct OptionState {
    int index = 0;                     // next argument to look at; 0: not started
    const char* next_char = nullptr;   // next letter inside an option cluster
    const char* argument = nullptr;    // value of the option just returned
};

// Returns the next option letter of argv, '?' for an unknown letter or a
// missing value, or -1 when the options are over.
//   state: the scan's state; set index to 0 to start a new scan.
// Notes:
//   1. A value follows its letter in the same argument (-n25) or is the next
//      argument, whatever it looks like (in "-n -e" the value of -n is "-e").
//   2. The options end at the first argument that does not begin with '-',
//      at a lone "-", and after "--"; state.index is then the first
//      argument that is not an option.
int next_option(OptionState& state, int argc, char* const argv[]) noexcept;

// Either the settings to run with or, when the command line ends the run,
// the exit status (the message has been printed).
struct CommandLine {
    ConversionSettings settings;
    std::optional<int> exit_status;
};

// Scans argv in argument order, prints the notices for the settings (or the
// error for the first faulty option) on console.
// Notes:
//   1. A later occurrence of an option overrides an earlier one.
//   2. Arguments after the options are reported and otherwise ignored.
//   3. -e outside [0, 180], a negative -n, an unknown option or a missing
//      value end the run with status 1.
CommandLine parse_settings(int argc, char* const argv[], std::FILE* console);

}  // namespace elkard

// Everything the tool says on the console, in one place.
//
// Several messages deliberately carry no line end: they are the last thing a
// failed run prints, and users' scripts match them as they stand.
#pragma once

#include "app/version.hpp"

namespace elkard::message {

// Banner, printed first on every run; the version is the project's.
inline constexpr const char BANNER[] =
    "ELKARD v" ELKARD_VERSION_MAJOR_MINOR "\n"
    "Convert an ELKARD asteroid database to Tavrin format\n\n";

// Option handling.
inline constexpr const char ILLEGAL_OPTION[] = "Illegal option\n";
inline constexpr const char USAGE_PROGRAM[] = "Usage: elkard.exe";
inline constexpr const char USAGE_LIMIT[] = " -n <number to process>";
inline constexpr const char USAGE_ELONGATION[] = " -e <min Elongation to keep>\n";
inline constexpr const char ELONGATION_RANGE[] =
    "Error: min elongation must be between 0 and 180 degrees\n";
inline constexpr const char NEGATIVE_LIMIT[] =
    "Error: number to process must not be negative\n";
inline constexpr const char NON_OPTION_ARGUMENT[] = "Non-option argument %s\n";

// Settings notices.
inline constexpr const char PROCESS_ALL[] = "Will process all asteroids\n";
inline constexpr const char PROCESS_LIMIT[] = "Will process %d asteroids\n";
inline constexpr const char FILTER_ON[] =
    "Will only output asteroids with elongation greater than %f ";
inline constexpr const char FILTER_ON_UNIT[] = " degrees\n";
inline constexpr const char FILTER_OFF[] =
    "Will output asteroids independent of elongation\n";

// File failures (no line end).
inline constexpr const char CANNOT_OPEN_DATABASE[] = "Unable to open ELKARD.DAT.";
inline constexpr const char CANNOT_READ_DATABASE[] = "Unable to read ELKARD.DAT.";
inline constexpr const char CANNOT_CREATE_CATALOGUE[] = "Unable to create asteroid.cat";
inline constexpr const char CANNOT_WRITE_CATALOGUE[] = "Unable to write asteroid.cat";
inline constexpr const char BAD_RECORD_LENGTH[] = "Input file has incorrect record length.";
// A later record out of step (a byte lost or gained, mixed line ends), or
// the file cut short inside one; records counted from 1.
inline constexpr const char BAD_RECORD_LENGTH_AT[] =
    "Input file has incorrect record length at record %lld.";

// Memory for the read and write buffers could not be had (no line end).
inline constexpr const char OUT_OF_MEMORY[] = "Not enough memory.";

// Summary of a successful run.
inline constexpr const char PROCESSED_COUNT[] = "Number of asteroids processed: %1lld\n";
inline constexpr const char WRITTEN_COUNT[] = "Number of asteroids written to file: %1lld\n";
inline constexpr const char CATALOGUE_CREATED[] = "Asteroid catalog \"asteroid.cat\" created.\n";

}  // namespace elkard::message

// The whole program: banner, settings, one pass over the database, summary.
#pragma once

#include <cstddef>
#include <cstdio>

namespace elkard {

inline constexpr char DATABASE_FILE_NAME[] = "elkard.dat";
// The database's name as a copy from a Windows system or a FAT medium may
// spell it; read when there is no "elkard.dat" (Windows compares names
// without regard to case anyway).
inline constexpr char DATABASE_FILE_NAME_UPPER_CASE[] = "ELKARD.DAT";
inline constexpr char CATALOGUE_FILE_NAME[] = "asteroid.cat";

// Runs the conversion in the current directory: reads "elkard.dat" (or,
// when there is none, "ELKARD.DAT") and writes "asteroid.cat".
//   argv: the command line (argv[0] is the program name).
//   console: where every message goes (standard output in the tool).
//   returns: the exit status, 0 on success and 1 on any failure.
// Notes:
//   1. Every failure prints one message and leaves any existing
//      "asteroid.cat" as it was; the new catalogue replaces it only at the
//      end of a successful run.
//   2. Once the new catalogue is in place, interruptions (signals, Ctrl-C)
//      are held until the process ends, so that a complete run ends as one:
//      the caller is to end the process with the status returned.
//   3. A console that could not be written makes the status 1, also after a
//      successful conversion.
int run_program(int argc, char* argv[], std::FILE* console);

// run_program with the database read in blocks of read_block bytes (at least
// 269) instead of the tool's own, and converted on `threads` threads (see
// ConversionWorkers; the tool takes one for each of the machine's
// processors, up to ConversionWorkers::MAX_THREADS): for tests, so that a
// small database spans several blocks and records straddle them, on one
// thread or several. Interruptions held by the commit are released before it
// returns, so that the caller can go on.
int run_program(int argc, char* argv[], std::FILE* console, std::size_t read_block,
                std::size_t threads);

}  // namespace elkard

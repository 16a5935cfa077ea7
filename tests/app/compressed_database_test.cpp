// A compressed database read without unpacking it, as the README shows:
// "elkard.dat" is a FIFO that gzip writes into while the tool reads. POSIX
// only (a FIFO, a shell and gzip).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process_posix.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

using testing::read_file;
using testing::run_elkard;
using testing::ScratchDir;
using testing::write_file;

// Runs a shell command in dir in the background; returns its process id.
pid_t start_shell(const ScratchDir& dir, const char* command) {
    const pid_t child = ::fork();
    if (child == 0) {
        testing::reset_signals_for_exec();
        if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
        ::execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

int exit_status_of(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CompressedDatabase, ThroughAFifoGivesTheCatalogueOfThePlainFile) {
    if (std::system("command -v gzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip here";

    // Ten copies of the example: more than one read block, delivered by the
    // FIFO a pipe buffer at a time.
    const std::string database = testing::sample_database(10);

    ScratchDir plain;
    write_file(plain / "elkard.dat", database);
    const testing::RunResult expected = run_elkard(plain.path(), {"-e", "30"});
    ASSERT_EQ(expected.exit_status, 0) << expected.output;
    ASSERT_NE(expected.output.find("written to file: 4450\n"), std::string::npos) << expected.output;

    ScratchDir piped;
    write_file(piped / "unpacked", database);
    ASSERT_EQ(exit_status_of(start_shell(piped, "gzip -n unpacked && mv unpacked.gz elkard.dat.gz")), 0);
    ASSERT_EQ(::mkfifo((piped / "elkard.dat").c_str(), 0600), 0);
    // The shell opens the FIFO for writing, which waits until the tool opens
    // it for reading.
    const pid_t decompressor = start_shell(piped, "gzip -dc elkard.dat.gz > elkard.dat");
    ASSERT_GT(decompressor, 0);
    const testing::RunResult run = run_elkard(piped.path(), {"-e", "30"});
    EXPECT_EQ(exit_status_of(decompressor), 0);

    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.output, expected.output);
    EXPECT_EQ(read_file(piped / "asteroid.cat"), read_file(plain / "asteroid.cat"));
    EXPECT_EQ(piped.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat", "elkard.dat.gz"}));
}

// A stream that ends inside a record (a decompressor that breaks off, a
// download cut short) fails the run at that record: the catalogue is not
// replaced by a short one.
TEST(CompressedDatabase, AStreamCutInsideARecordFailsTheRun) {
    if (std::system("command -v gzip >/dev/null 2>&1 && command -v head >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gzip or head here";
    }
    const std::string database = testing::sample_database(10);
    const struct {
        const char* what;
        const char* writer;  // writes into the FIFO
        std::string message_start;
        bool writer_fails;
    } cases[] = {
        {"a stream cut 123 bytes into record 4001", "head -c 1072123 unpacked > elkard.dat",
         "Input file has incorrect record length at record 4001.", false},
        // Where the archive breaks off, in decompressed bytes, is for gzip to
        // say; a record boundary is a 1 in 268 chance, not this archive's.
        {"an archive cut short", "gzip -dc cut.gz > elkard.dat 2> /dev/null",
         "Input file has incorrect record length at record ", true},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "unpacked", database);
        write_file(dir / "asteroid.cat", testing::OLD_CATALOGUE);
        ASSERT_EQ(exit_status_of(start_shell(dir,
                                             "gzip -n -c unpacked > full.gz && "
                                             "head -c 40000 full.gz > cut.gz")),
                  0);
        ASSERT_EQ(::mkfifo((dir / "elkard.dat").c_str(), 0600), 0);
        const pid_t writer = start_shell(dir, c.writer);
        const testing::RunResult run = run_elkard(dir.path(), {});
        const int writer_status = exit_status_of(writer);
        EXPECT_EQ(writer_status != 0, c.writer_fails) << c.what << ": " << writer_status;
        EXPECT_EQ(run.exit_status, 1) << c.what;
        const std::size_t at = run.output.find("Input file");
        ASSERT_NE(at, std::string::npos) << c.what << ": " << run.output;
        EXPECT_EQ(run.output.substr(at, c.message_start.size()), c.message_start) << c.what;
        EXPECT_EQ(run.output.back(), '.') << c.what;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), testing::OLD_CATALOGUE) << c.what;
    }
}

// The README's commands for a compressed database, taken from the README and
// run by the shell as they stand, with the tool found on PATH: as written;
// with -n 10 in place of -e 30, which stops reading long before the
// decompressor is done (forty copies of the example: far more than the
// first read block and a pipe's buffer), so that it is ended by SIGPIPE; and
// with an archive cut short, which the test of the archive stops before
// anything is made.
TEST(CompressedDatabase, TheReadmeCommandsGiveTheStatusesItStates) {
    if (std::system("command -v gzip >/dev/null 2>&1 && command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gzip or bash here";
    }
    const std::string readme = read_file(ELKARD_README);
    const std::string start = "```sh\ngzip -t elkard.dat.gz && mkfifo elkard.dat";
    const std::size_t begin = readme.find(start);
    ASSERT_NE(begin, std::string::npos) << "the README has no compressed-database commands";
    const std::size_t end = readme.find("```\n", begin + start.size());
    ASSERT_NE(end, std::string::npos);
    const std::string commands = readme.substr(begin + 6, end - begin - 6);
    ASSERT_NE(commands.find("elkard -e 30\n"), std::string::npos) << commands;

    const std::string database = testing::sample_database(40);
    ScratchDir bin;
    std::filesystem::create_symlink(ELKARD_BINARY, bin / "elkard");

    const struct {
        const char* replacement;  // for "-e 30"
        bool cut;                 // the archive cut short
        const char* status_line;  // empty: none at all
        const char* written_line;
    } cases[] = {
        {"-e 30", false, "decompressor: status 0\n", "written to file: 17800\n"},
        {"-n 10", false, "decompressor: status 141\n", "written to file: 10\n"},
        {"-e 30", true, "", ""},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string script = commands;
        script.replace(script.find("-e 30"), 5, c.replacement);
        write_file(dir / "commands.sh", script);
        write_file(dir / "unpacked", database);
        const char* pack = c.cut ? "gzip -n unpacked && head -c 40000 unpacked.gz > elkard.dat.gz"
                                 : "gzip -n unpacked && mv unpacked.gz elkard.dat.gz";
        ASSERT_EQ(exit_status_of(start_shell(dir, pack)), 0);
        if (c.cut) std::filesystem::remove(dir / "unpacked.gz");
        const std::string run = "PATH=\"" + bin.path().string() +
                                ":$PATH\" bash commands.sh > console 2>&1";
        EXPECT_EQ(exit_status_of(start_shell(dir, run.c_str())), c.cut ? 1 : 0) << c.replacement;
        const std::string console = read_file(dir / "console");
        if (c.cut) {
            EXPECT_EQ(console.find("ELKARD"), std::string::npos) << console;
            EXPECT_EQ(dir.entries(),
                      (std::vector<std::string>{"commands.sh", "console", "elkard.dat.gz"}));
            continue;
        }
        EXPECT_NE(console.find(c.status_line), std::string::npos) << c.replacement << ": " << console;
        EXPECT_NE(console.find(c.written_line), std::string::npos) << c.replacement << ": " << console;
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"asteroid.cat", "commands.sh", "console", "elkard.dat.gz"}))
            << c.replacement;
    }
}

}  // namespace
}  // namespace elkard

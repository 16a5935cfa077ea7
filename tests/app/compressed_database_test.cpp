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
    std::string database;
    for (int copy = 0; copy < 10; ++copy) database += testing::sample_database();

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

// The README's commands for a compressed database, taken from the README and
// run by the shell as they stand, with the tool found on PATH: as written,
// and with -n 10 in place of -e 30, which stops reading long before the
// decompressor is done (forty copies of the example: far more than the
// first read block and a pipe's buffer), so that it is ended by SIGPIPE.
TEST(CompressedDatabase, TheReadmeCommandsGiveTheStatusesItStates) {
    if (std::system("command -v gzip >/dev/null 2>&1 && command -v bash >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no gzip or bash here";
    }
    const std::string readme = read_file(ELKARD_README);
    const std::string start = "```sh\nmkfifo elkard.dat\n";
    const std::size_t begin = readme.find(start);
    ASSERT_NE(begin, std::string::npos) << "the README has no compressed-database commands";
    const std::size_t end = readme.find("```\n", begin + start.size());
    ASSERT_NE(end, std::string::npos);
    const std::string commands = readme.substr(begin + 6, end - begin - 6);
    ASSERT_NE(commands.find("elkard -e 30\n"), std::string::npos) << commands;

    std::string database;
    for (int copy = 0; copy < 40; ++copy) database += testing::sample_database();
    ScratchDir bin;
    std::filesystem::create_symlink(ELKARD_BINARY, bin / "elkard");

    const struct {
        const char* replacement;  // for "-e 30"
        const char* status_line;
        const char* written_line;
    } cases[] = {
        {"-e 30", "decompressor: status 0\n", "written to file: 17800\n"},
        {"-n 10", "decompressor: status 141\n", "written to file: 10\n"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::string script = commands;
        script.replace(script.find("-e 30"), 5, c.replacement);
        write_file(dir / "commands.sh", script);
        write_file(dir / "unpacked", database);
        ASSERT_EQ(exit_status_of(start_shell(dir, "gzip -n unpacked && mv unpacked.gz elkard.dat.gz")), 0);
        const std::string run = "PATH=\"" + bin.path().string() +
                                ":$PATH\" bash commands.sh > console 2>&1";
        EXPECT_EQ(exit_status_of(start_shell(dir, run.c_str())), 0) << c.replacement;
        const std::string console = read_file(dir / "console");
        EXPECT_NE(console.find(c.status_line), std::string::npos) << c.replacement << ": " << console;
        EXPECT_NE(console.find(c.written_line), std::string::npos) << c.replacement << ": " << console;
        EXPECT_EQ(dir.entries(),
                  (std::vector<std::string>{"asteroid.cat", "commands.sh", "console", "elkard.dat.gz"}))
            << c.replacement;
    }
}

}  // namespace
}  // namespace elkard

// A compressed database read without unpacking it, as the README shows:
// "elkard.dat" is a FIFO that gzip writes into while the tool reads. POSIX
// only (a FIFO, a shell and gzip).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
}  // namespace elkard

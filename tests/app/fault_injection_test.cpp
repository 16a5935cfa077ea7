// Failures provoked from outside the tool while it runs, the way a user's
// machine can produce them, and what they leave behind. (Limits on file size
// and descriptors, a directory in place of the database and a symbolic link
// in place of the catalogue are in conversion_run_test.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScratchDir;
using testing::write_file;

const std::string NOTICES =
    "ELKARD v1.4\nConvert an ELKARD asteroid database to Tavrin format\n\n"
    "Will process all asteroids\nWill output asteroids independent of elongation\n";

// The system call a process is blocked in: the first word of
// /proc/<pid>/syscall (its number, or "running"); empty when unreadable.
std::string blocking_call(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string word;
    in >> word;
    return word;
}

// The state letter of a process (R, S, Z, ...) from /proc/<pid>/stat.
char process_state(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const std::size_t name_end = line.rfind(')');
    return name_end != std::string::npos && name_end + 2 < line.size() ? line[name_end + 2] : '?';
}

// The working directory is removed while the tool waits to open the
// database, so that the database is open but no file can be created beside
// it any more.
//
// The database is a FIFO: opening it for reading blocks until a writer
// comes. While the tool waits in that open, its name and the directory are
// removed; the writer then opens the same FIFO through a second link outside
// the directory, the tool's open completes, and creating the catalogue's
// temporary file fails.
TEST(FaultInjection, WorkingDirectoryRemovedAfterTheDatabaseIsFound) {
    ScratchDir outside;
    const fs::path dir = outside / "work";
    fs::create_directory(dir);
    ASSERT_EQ(::mkfifo((outside / "feed").c_str(), 0600), 0);
    ASSERT_EQ(::link((outside / "feed").c_str(), (dir / "elkard.dat").c_str()), 0);

    testing::RunningTool tool = testing::start_elkard(dir, {});
    const auto release = [&] {  // lets a tool that waits in its open go on
        const int feed = ::open((outside / "feed").c_str(), O_WRONLY | O_NONBLOCK);
        if (feed >= 0) ::close(feed);
        return testing::finish_elkard(tool);
    };
    if (blocking_call(tool.pid).empty()) {
        release();
        GTEST_SKIP() << "/proc/<pid>/syscall cannot be read here";
    }
    // Wait until it sleeps in openat (257) for several looks in a row: the
    // blocking open of the database, not a passing call.
    constexpr const char* OPENAT = "257";
    int steady = 0;
    for (int wait = 0; wait < 6000 && steady < 5; ++wait) {
        if (process_state(tool.pid) == 'Z') break;
        steady = blocking_call(tool.pid) == OPENAT ? steady + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (steady < 5) {
        const testing::RunResult run = release();
        FAIL() << "the tool did not wait in the open of its database; it said:\n" << run.output;
    }

    ASSERT_EQ(::unlink((dir / "elkard.dat").c_str()), 0);
    ASSERT_EQ(::rmdir(dir.c_str()), 0);
    const int feed = ::open((outside / "feed").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    const testing::RunResult run = testing::finish_elkard(tool);
    ::close(feed);

    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, NOTICES + "Unable to create asteroid.cat");
    EXPECT_EQ(outside.entries(), std::vector<std::string>{"feed"});  // nothing created elsewhere
}

// A directory named "asteroid.cat": the whole catalogue is written, but it
// cannot be put in place. The directory and what it holds stay as they were.
TEST(FaultInjection, CatalogueNameTakenByADirectory) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    fs::create_directory(dir / "asteroid.cat");
    write_file(dir / "asteroid.cat" / "notes", "kept\n");

    const testing::RunResult run = testing::run_elkard(dir.path(), {});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, NOTICES + "Unable to write asteroid.cat");
    EXPECT_TRUE(fs::is_directory(dir / "asteroid.cat"));
    EXPECT_EQ(read_file(dir / "asteroid.cat" / "notes"), "kept\n");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

}  // namespace
}  // namespace elkard

// Failures provoked from outside the tool, the way a user's machine can
// produce them on a POSIX system, and what they leave behind: limits on file
// size and descriptors, the umask, a symbolic link, signals, a FIFO as the
// database, a working directory that disappears. Every failure prints one
// message, exits with 1, leaves an earlier catalogue exactly as it was and
// leaves no temporary file behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/catalogue_format.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;
using testing::make_record;
using testing::OLD_CATALOGUE;
using testing::read_file;
using testing::run_elkard;
using testing::RunOptions;
using testing::ScratchDir;
using testing::write_file;

const std::string NOTICES = testing::BANNER + testing::DEFAULT_NOTICES;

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

TEST(FaultInjection, WriteFailuresKeepTheEarlierCatalogue) {
    // 8000 records make more than one buffer of lines, so a write fails both
    // inside the loop and, for a small database, only at the final flush.
    std::string large;
    for (int copy = 0; copy < 16; ++copy) large += testing::sample_database();
    const struct {
        const char* what;
        std::string database;
    } cases[] = {{"500 records", testing::sample_database()}, {"8000 records", large}};
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", c.database);
        write_file(dir / "asteroid.cat", OLD_CATALOGUE);
        RunOptions limited;
        limited.file_size_limit = 10000;
        const auto run = run_elkard(dir.path(), {}, limited);
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(run.output, NOTICES + "Unable to write asteroid.cat") << c.what;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}))
            << c.what;
    }
}

TEST(FaultInjection, CatalogueThatCannotBeCreated) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    write_file(dir / "asteroid.cat", OLD_CATALOGUE);
    RunOptions no_spare_descriptor;  // room for the standard streams and the database only
    no_spare_descriptor.open_files_limit = 4;
    const auto run = run_elkard(dir.path(), {}, no_spare_descriptor);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, NOTICES + "Unable to create asteroid.cat");
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

TEST(FaultInjection, NewCatalogueHasTheUsualPermissions) {
    for (const int umask : {022, 027, 077}) {
        ScratchDir dir;
        write_file(dir / "elkard.dat", testing::sample_database());
        RunOptions options;
        options.umask = umask;
        ASSERT_EQ(run_elkard(dir.path(), {"-n", "2"}, options).exit_status, 0);
        struct stat info{};
        ASSERT_EQ(::stat((dir / "asteroid.cat").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, static_cast<mode_t>(0666 & ~umask)) << std::oct << umask;
    }
}

TEST(FaultInjection, SymbolicLinkIsReplacedNotWrittenThrough) {
    ScratchDir dir;
    write_file(dir / "elkard.dat", testing::sample_database());
    write_file(dir / "precious", OLD_CATALOGUE);
    fs::create_symlink("precious", dir / "asteroid.cat");
    ASSERT_EQ(run_elkard(dir.path(), {"-n", "1"}).exit_status, 0);
    EXPECT_EQ(read_file(dir / "precious"), OLD_CATALOGUE);
    EXPECT_FALSE(fs::is_symlink(dir / "asteroid.cat"));
    EXPECT_EQ(fs::file_size(dir / "asteroid.cat"), LINE_WITH_END_LENGTH);
}

TEST(FaultInjection, InterruptedRunLeavesNoTemporaryFile) {
    ScratchDir dir;
    write_file(dir / "asteroid.cat", OLD_CATALOGUE);
    ASSERT_EQ(::mkfifo((dir / "elkard.dat").c_str(), 0600), 0);
    auto tool = testing::start_elkard(dir.path(), {});

    // Feed one record through the pipe and keep it open: the tool waits for
    // more with its temporary catalogue open.
    const int feed = ::open((dir / "elkard.dat").c_str(), O_WRONLY);
    ASSERT_GE(feed, 0);
    const std::string record = make_record({{0, "     1"}}) + "\n";
    ASSERT_EQ(::write(feed, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    for (int wait = 0; wait < 500 && dir.entries().size() < 3; ++wait) ::usleep(10000);
    ASSERT_EQ(dir.entries().size(), 3u) << "no temporary catalogue appeared";

    ::kill(tool.pid, SIGTERM);
    int term_signal = 0;
    testing::finish_elkard(tool, &term_signal);
    ::close(feed);
    EXPECT_EQ(term_signal, SIGTERM);
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "elkard.dat"}));
}

}  // namespace
}  // namespace elkard

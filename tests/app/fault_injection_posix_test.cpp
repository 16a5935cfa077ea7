// Failures provoked from outside the tool, the way a user's machine can
// produce them on a POSIX system, and what they leave behind: limits on file
// size, descriptors, memory and stack, the umask, a symbolic link, every
// signal at every moment of a run, a database changed while it is read, a
// console that cannot be written, a working directory that disappears.
// Every failure prints one message, exits with 1, leaves an earlier
// catalogue exactly as it was and leaves no temporary file behind; a run
// ended by a signal leaves the earlier catalogue too, and a run that exits
// with 0 has put the whole new one in place.
//
// Each case runs twice where it matters: with the catalogue written to a
// file without a name (Linux's O_TMPFILE) and with the named temporary file
// the tool falls back to where the system refuses that.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "app/catalogue_format.hpp"
#include "app/platform.hpp"
#include "app/platform_signals_posix.hpp"
#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;
using testing::catalogue_of;
using testing::make_record;
using testing::NOTICES;
using testing::OLD_CATALOGUE;
using testing::read_file;
using testing::run_elkard;
using testing::RunDir;
using testing::RunOptions;
using testing::ScratchDir;
using testing::summary;
using testing::UNTOUCHED;
using testing::write_file;


// The two ways the tool writes its catalogue.
struct Mode {
    const char* name;
    bool refuse_anonymous_files;
};
constexpr Mode MODES[] = {{"file without a name", false}, {"named temporary file", true}};

RunOptions in_mode(const Mode& mode) {
    RunOptions options;
    options.refuse_anonymous_files = mode.refuse_anonymous_files;
    return options;
}

// Whether the tests can make the system refuse the calls that options name
// (the run exits with 125 when they cannot).
bool refusal_available(const RunOptions& options) {
    ScratchDir dir;
    return run_elkard(dir.path(), {}, options).exit_status != 125;
}

// Whether they can make it refuse O_TMPFILE, as the named mode needs.
bool named_mode_available() {
    static const bool available = [] {
        RunOptions options;
        options.refuse_anonymous_files = true;
        return refusal_available(options);
    }();
    return available;
}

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
// temporary file fails (or, where the system allows that, putting it in
// place).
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
    // Wait until it sleeps in openat for several looks in a row: the
    // blocking open of the database, not a passing call.
    const std::string OPENAT = std::to_string(SYS_openat);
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
    // One record, well within a pipe's buffer, then the end: a tool that
    // could make its file after all reads the whole database. A tool that
    // has already failed has closed its end: the write then meets EPIPE,
    // which must not end the test with SIGPIPE.
    const std::string record = make_record({{0, "     1"}}) + "\n";
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const ssize_t written = ::write(feed, record.data(), record.size());
    const int write_error = errno;
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(written == static_cast<ssize_t>(record.size()) ||
                (written < 0 && write_error == EPIPE))
        << std::strerror(write_error);
    ::close(feed);
    const testing::RunResult run = testing::finish_elkard(tool);

    // Most file systems refuse a new file in a removed directory. tmpfs lets
    // one without a name be made there: then it is the commit, naming that
    // file in the removed directory, that fails.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(run.output == NOTICES + "Unable to create asteroid.cat" ||
                run.output == NOTICES + "Unable to write asteroid.cat")
        << run.output;
    EXPECT_EQ(outside.entries(), std::vector<std::string>{"feed"});  // nothing created elsewhere
}

// A file-size limit, as a shell's ulimit -f sets it, with SIGXFSZ at its
// default: the write fails, the run says so.
TEST(FaultInjection, WriteFailuresKeepTheEarlierCatalogue) {
    // 8000 records make more than one buffer of lines, so a write fails both
    // inside the loop and, for a small database, only at the final flush.
    const std::string large = testing::sample_database(16);
    const struct {
        const char* what;
        std::string database;
    } cases[] = {{"500 records", testing::sample_database()}, {"8000 records", large}};
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const auto& c : cases) {
            const RunDir dir(c.database);
            RunOptions limited = in_mode(mode);
            limited.file_size_limit = 10000;
            const auto run = run_elkard(dir.path(), {}, limited);
            EXPECT_EQ(run.exit_status, 1) << c.what << ", " << mode.name;
            EXPECT_EQ(run.output, NOTICES + "Unable to write asteroid.cat") << c.what;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
            EXPECT_EQ(dir.entries(), UNTOUCHED) << c.what << ", " << mode.name;
        }
    }
}

TEST(FaultInjection, CatalogueThatCannotBeCreated) {
    const RunDir dir(testing::sample_database());
    RunOptions no_spare_descriptor;  // room for the standard streams and the database only
    no_spare_descriptor.open_files_limit = 4;
    const auto run = run_elkard(dir.path(), {}, no_spare_descriptor);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, NOTICES + "Unable to create asteroid.cat");
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
    EXPECT_EQ(dir.entries(), UNTOUCHED);
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
    return info.st_mode & 07777;
}

// A first catalogue has the permissions of any new file; a new catalogue
// has those of the one it replaces, so that a private catalogue stays
// private and a read-only one read-only. A symbolic link hands on the
// permissions of what it points to.
TEST(FaultInjection, NewCatalogueKeepsThePermissionsOfTheOld) {
    const struct {
        int umask;
        int old_mode;  // -1: no earlier catalogue; with link: of the file it names
        bool link;
        int expected;
    } cases[] = {
        {022, -1, false, 0644},   {027, -1, false, 0640},   {077, -1, false, 0600},
        {022, 0600, false, 0600}, {022, 0640, false, 0640}, {022, 0444, false, 0444},
        {077, 0664, false, 0664}, {022, 0600, true, 0600},
    };
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const auto& c : cases) {
            ScratchDir dir;
            write_file(dir / "elkard.dat", testing::sample_database());
            if (c.old_mode >= 0) {
                const fs::path old = dir / (c.link ? "kept" : "asteroid.cat");
                write_file(old, OLD_CATALOGUE);
                ASSERT_EQ(::chmod(old.c_str(), static_cast<mode_t>(c.old_mode)), 0);
                if (c.link) fs::create_symlink("kept", dir / "asteroid.cat");
            }
            RunOptions options = in_mode(mode);
            options.umask = c.umask;
            const std::string where = std::to_string(c.umask) + "/" + std::to_string(c.old_mode) +
                                      (c.link ? " link, " : ", ") + mode.name;
            ASSERT_EQ(run_elkard(dir.path(), {"-n", "2"}, options).exit_status, 0) << where;
            EXPECT_FALSE(fs::is_symlink(dir / "asteroid.cat")) << where;
            EXPECT_EQ(mode_of(dir / "asteroid.cat"), static_cast<mode_t>(c.expected))
                << std::oct << where;
        }
    }
}

// The owner and group go with the permissions where the tool may set them
// (as root); where it may not, a group it cannot keep gets no more than
// others, so that the new file opens to no group the old one was closed to.
TEST(FaultInjection, NewCatalogueKeepsTheOwnerAndGroupWherePossible) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    constexpr uid_t OTHER = 4321;
    constexpr uid_t NOBODY = 65534;
    const struct {
        const char* what;
        int run_as;  // -1: root
        mode_t old_mode;
        uid_t expected_owner;
        mode_t expected_mode;
    } cases[] = {
        {"root keeps both", -1, 0640, OTHER, 0640},
        {"a user keeps neither: group as others", static_cast<int>(NOBODY), 0640, NOBODY, 0600},
        {"a user keeps neither, others may read", static_cast<int>(NOBODY), 0664, NOBODY, 0644},
    };
    // A copy of the tool that the other user can reach wherever the build is.
    ScratchDir bin;
    fs::copy_file(testing::built_tool(), bin / "elkard");
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const auto& c : cases) {
            const RunDir dir(testing::sample_database());
            ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
            ASSERT_EQ(::chown((dir / "asteroid.cat").c_str(), OTHER, OTHER), 0);
            ASSERT_EQ(::chmod((dir / "asteroid.cat").c_str(), c.old_mode), 0);
            RunOptions options = in_mode(mode);
            options.user = c.run_as;
            options.group = c.run_as;
            options.program = bin / "elkard";
            const auto run = run_elkard(dir.path(), {"-n", "2"}, options);
            ASSERT_EQ(run.exit_status, 0) << c.what << ", " << mode.name << ": " << run.output;
            struct stat info{};
            ASSERT_EQ(::stat((dir / "asteroid.cat").c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, c.expected_owner) << c.what << ", " << mode.name;
            EXPECT_EQ(info.st_gid, c.expected_owner) << c.what << ", " << mode.name;
            EXPECT_EQ(info.st_mode & 07777, c.expected_mode)
                << std::oct << c.what << ", " << mode.name;
        }
    }
}

// File systems that keep no permissions (FUSE mounts such as those of FAT
// media, many network and cloud mounts) refuse chmod and chown: the
// catalogue is written all the same.
TEST(FaultInjection, PermissionsThatCannotBeSetFailNothing) {
    RunOptions refusing;
    refusing.refuse_permission_changes = true;
    if (!refusal_available(refusing)) GTEST_SKIP() << "cannot make the system refuse chmod here";
    const std::string database = testing::sample_database();
    const std::string complete = catalogue_of(database);
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const bool earlier : {false, true}) {
            ScratchDir dir;
            write_file(dir / "elkard.dat", database);
            if (earlier) {
                write_file(dir / "asteroid.cat", OLD_CATALOGUE);
                ASSERT_EQ(::chmod((dir / "asteroid.cat").c_str(), 0600), 0);
            }
            RunOptions options = in_mode(mode);
            options.refuse_permission_changes = true;
            const auto run = run_elkard(dir.path(), {}, options);
            EXPECT_EQ(run.exit_status, 0) << mode.name << ": " << run.output;
            EXPECT_EQ(run.output, NOTICES + summary(500, 500)) << mode.name;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << mode.name;
            EXPECT_EQ(dir.entries(), UNTOUCHED) << mode.name;
            // Made with the permissions of a new file, and left so.
            if (!earlier) {
                EXPECT_EQ(mode_of(dir / "asteroid.cat"), 0644u) << mode.name;
            }
        }
    }
}

// The standard output of a shell command; throws when it fails.
std::string output_of(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed:\n" + output);
    return output;
}

// A file's access ACL as getfacl shows it, one entry a line, users and
// groups by number.
std::string acl_of(const fs::path& path) {
    std::string entries =
        output_of("getfacl --omit-header --numeric --no-effective '" + path.string() + "'");
    while (entries.ends_with('\n')) entries.pop_back();
    return entries;
}

// The value of an extended attribute, or "-" when the file has none of that
// name.
std::string attribute_of(const fs::path& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "-" : std::string(value, static_cast<std::size_t>(size));
}

// An earlier catalogue with an ACL and an attribute of the user's: the new
// one has both (set with setfacl, read back with getfacl), so that the
// group's bits, which under an ACL are its mask, open it to no group and no
// user it was closed to. Where the ACL cannot be set, the group's bits are
// the ACL's for the owning group; where the group cannot be kept (a user's
// run), the owning group's entry gets the others' permissions. A catalogue
// without an ACL does not get one from the directory's default.
TEST(FaultInjection, NewCatalogueKeepsTheAccessListAndAttributes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
    ASSERT_EQ(std::system("setfacl --version > /dev/null 2>&1 && getfacl --version > /dev/null 2>&1"),
              0)
        << "setfacl and getfacl (Debian's acl) are not installed";
    constexpr uid_t OTHER = 4321;
    constexpr uid_t NOBODY = 65534;
    constexpr gid_t USERS = 100;
    const struct {
        const char* what;
        int run_as;                // -1: root
        bool refuse_attributes;    // as a file system without ACLs or attributes
        bool directory_default;    // the directory's default ACL lets nobody read and write
        mode_t old_mode;
        const char* old_acl;       // setfacl -m entries; "": none
        const char* expected_acl;  // getfacl's entries
        mode_t expected_mode;
        bool attribute_kept;
    } cases[] = {
        {"root keeps the ACL", -1, false, false, 0600, "u:nobody:r",
         "user::rw-\nuser:65534:r--\ngroup::---\nmask::r--\nother::---", 0640, true},
        {"root, no ACLs: the group's bits its entry's, not the mask", -1, true, false, 0600,
         "u:nobody:r", "user::rw-\ngroup::---\nother::---", 0600, false},
        {"a user keeps the ACL, the group's entry as others", static_cast<int>(NOBODY), false,
         false, 0640, "u:nobody:r", "user::rw-\nuser:65534:r--\ngroup::---\nmask::r--\nother::---",
         0640, true},
        {"a user, no ACLs: the group as others", static_cast<int>(NOBODY), true, false, 0640,
         "u:nobody:r", "user::rw-\ngroup::---\nother::---", 0600, false},
        {"no ACL, none from the directory's default", -1, false, true, 0640, "",
         "user::rw-\ngroup::r--\nother::---", 0640, true},
    };
    // A copy of the tool that the other user can reach wherever the build is.
    ScratchDir bin;
    fs::copy_file(testing::built_tool(), bin / "elkard");
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const auto& c : cases) {
            const std::string where = std::string(c.what) + ", " + mode.name;
            const RunDir dir(testing::sample_database());
            const fs::path old = dir / "asteroid.cat";
            ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
            ASSERT_EQ(::chown(old.c_str(), c.run_as < 0 ? 0 : OTHER, USERS), 0);
            ASSERT_EQ(::chmod(old.c_str(), c.old_mode), 0);
            if (*c.old_acl != '\0') {
                output_of(std::string("setfacl -m ") + c.old_acl + " '" + old.string() + "'");
            }
            if (::setxattr(old.c_str(), "user.origin", "chart", 5, 0) != 0) {
                GTEST_SKIP() << "the scratch directory's file system keeps no attributes";
            }
            if (c.directory_default) {
                output_of("setfacl -d -m u:nobody:rw '" + dir.path().string() + "'");
            }
            RunOptions options = in_mode(mode);
            options.refuse_extended_attributes = c.refuse_attributes;
            options.user = c.run_as;
            options.group = c.run_as;
            options.program = bin / "elkard";
            const auto run = run_elkard(dir.path(), {"-n", "2"}, options);
            ASSERT_EQ(run.exit_status, 0) << where << ": " << run.output;
            EXPECT_EQ(acl_of(old), c.expected_acl) << where;
            EXPECT_EQ(mode_of(old), c.expected_mode) << std::oct << where;
            EXPECT_EQ(attribute_of(old, "user.origin"), c.attribute_kept ? "chart" : "-") << where;
            EXPECT_EQ(dir.entries(), UNTOUCHED) << where;
        }
    }
}

// A file of a temporary name that has another name too is the user's, and
// so is one that was the earlier catalogue's second name: the clean-up
// leaves both alone.
TEST(FaultInjection, HardLinksAreNotLeftovers) {
    const std::string database = testing::sample_database();
    const struct {
        const char* what;
        const char* linked;  // the file the link names
    } cases[] = {
        {"a link to the earlier catalogue", "asteroid.cat"},
        {"a link to another file", "asteroid.cat.backup"},
    };
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const auto& c : cases) {
            const std::string where = std::string(c.what) + ", " + mode.name;
            const RunDir dir(database);
            write_file(dir / "asteroid.cat.backup", OLD_CATALOGUE);
            fs::create_hard_link(dir / c.linked, dir / "asteroid.cat.tmp-HARDLK");
            const auto run = run_elkard(dir.path(), {}, in_mode(mode));
            EXPECT_EQ(run.exit_status, 0) << where << ": " << run.output;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), catalogue_of(database)) << where;
            EXPECT_EQ(read_file(dir / "asteroid.cat.tmp-HARDLK"), OLD_CATALOGUE) << where;
            EXPECT_EQ(dir.entries(),
                      (std::vector<std::string>{"asteroid.cat", "asteroid.cat.backup",
                                                "asteroid.cat.tmp-HARDLK", "elkard.dat"}))
                << where;
        }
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

// --- signals ------------------------------------------------------------------

// Every signal whose default action ends a process, as the tool lists them
// (those it ignores, so that their writes fail instead, among them), and of
// the real-time signals the first two and the last.
struct SignalCase {
    int number;
    std::string name;
    bool ignored;
};
std::vector<SignalCase> ending_signals() {
    std::vector<int> numbers(std::begin(platform::ENDING_SIGNALS),
                             std::end(platform::ENDING_SIGNALS));
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    numbers.insert(numbers.end(), {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX});
#endif
    std::vector<SignalCase> signals;
    for (const int number : numbers) {
        const char* description = ::strsignal(number);
        signals.push_back({number,
                           std::to_string(number) + " (" +
                               (description != nullptr ? description : "?") + ")",
                           std::ranges::find(platform::IGNORED_SIGNALS, number) !=
                               std::end(platform::IGNORED_SIGNALS)});
    }
    return signals;
}

// The signal a run ended by number is seen to end with. AddressSanitizer
// turns a fault signal into its own report and an abort when no handler of
// the tool's is in the way.
bool ended_by(int seen, int number) {
#if defined(__SANITIZE_ADDRESS__)
    if ((number == SIGSEGV || number == SIGBUS || number == SIGFPE) && seen == SIGABRT) return true;
#endif
    return seen == number;
}

// The moments at which a run is stopped and a signal sent; the first two
// come before the commit, the last two from its start on.
constexpr const char* BEFORE_COMMIT[] = {"replacement_created", "data_written"};
constexpr const char* FROM_COMMIT_ON[] = {"commit_begins", "commit_ends"};

// Stops a run at moment, sends it signal, lets it go on.
struct StoppedRun {
    testing::RunResult result;
    int term_signal = 0;
    bool stopped = false;
};
StoppedRun signal_at(const ScratchDir& dir, RunOptions options, const char* moment, int signal) {
    options.stop_at = moment;
    testing::RunningTool tool = testing::start_elkard(dir.path(), {}, options);
    StoppedRun run;
    run.stopped = testing::wait_for_moment(tool);
    if (run.stopped) {
        ::kill(tool.pid, signal);
        testing::resume(tool);
    }
    run.result = testing::finish_elkard(tool, &run.term_signal);
    return run;
}

// A signal before the commit ends the run by that signal and leaves the
// earlier catalogue and nothing else; from the start of the commit on the
// run completes (status 0, summary) with the new catalogue. So the status
// always tells which catalogue is there. The settings notices are out before
// the run is ended.
void every_signal_at_every_moment(const Mode& mode) {
    const std::string database = testing::sample_database();
    const std::string complete = catalogue_of(database);
    const bool wrapped = std::getenv("ELKARD_TEST_WRAPPER") != nullptr;
    for (const SignalCase& signal : ending_signals()) {
        // Valgrind keeps SIGSTKFLT and the last real-time signal for itself
        // and ends the process on a fault signal sent while it is blocked (at
        // every moment but data_written); those rows are for the tool run on
        // its own.
        const bool fault = signal.number == SIGSEGV || signal.number == SIGBUS ||
                           signal.number == SIGILL || signal.number == SIGFPE ||
                           signal.number == SIGTRAP || signal.number == SIGSYS;
#ifdef SIGSTKFLT
        if (wrapped && signal.number == SIGSTKFLT) continue;
#endif
#if defined(SIGRTMAX)
        if (wrapped && signal.number == SIGRTMAX) continue;
#endif
        for (const bool before : {true, false}) {
            for (const char* moment : before ? std::span(BEFORE_COMMIT) : std::span(FROM_COMMIT_ON)) {
                if (wrapped && fault && std::string_view(moment) != "data_written") continue;
                const RunDir dir(database);
                const StoppedRun run = signal_at(dir, in_mode(mode), moment, signal.number);
                const std::string where = signal.name + " at " + moment;
                ASSERT_TRUE(run.stopped) << where << ": " << run.result.output;
                if (before && !signal.ignored) {
                    EXPECT_TRUE(ended_by(run.term_signal, signal.number))
                        << where << ": ended by " << run.term_signal;
                    EXPECT_EQ(run.result.output, NOTICES) << where;
                    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << where;
                } else {
                    EXPECT_EQ(run.term_signal, 0) << where;
                    EXPECT_EQ(run.result.exit_status, 0) << where;
                    EXPECT_EQ(run.result.output, NOTICES + summary(500, 500)) << where;
                    EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << where;
                }
                EXPECT_EQ(dir.entries(), UNTOUCHED) << where;
            }
        }
    }
}

TEST(FaultInjection, EverySignalAtEveryMoment) { every_signal_at_every_moment(MODES[0]); }

TEST(FaultInjection, EverySignalAtEveryMomentWithANamedTemporaryFile) {
    if (!named_mode_available()) GTEST_SKIP() << "cannot make the system refuse O_TMPFILE here";
    every_signal_at_every_moment(MODES[1]);
}

// The threads of a stopped process (Linux: its tasks in /proc).
std::size_t threads_of(int pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    const auto entries = fs::directory_iterator(tasks, error);
    return error ? 0 : static_cast<std::size_t>(std::distance(entries, fs::directory_iterator()));
}

// A database of two read blocks: its first lines are written while the
// helper threads convert the second block. A signal then ends the run as at
// any other moment before the commit, whichever thread it would reach.
TEST(FaultInjection, SignalsWhileHelperThreadsConvert) {
    const std::string database = testing::sample_database(10);
    const bool helpers = platform::usable_processors() > 1;
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
            const RunDir dir(database);
            RunOptions options = in_mode(mode);
            options.stop_at = "data_written";
            testing::RunningTool tool = testing::start_elkard(dir.path(), {}, options);
            const bool stopped = testing::wait_for_moment(tool);
            const std::string where = std::string(strsignal(signal)) + ", " + mode.name;
            ASSERT_TRUE(stopped) << where;
            if (helpers && std::filesystem::exists("/proc/self/task")) {
                EXPECT_GT(threads_of(tool.pid), 1u) << where;
            }
            ::kill(tool.pid, signal);
            testing::resume(tool);
            int term_signal = 0;
            const auto result = testing::finish_elkard(tool, &term_signal);
            EXPECT_TRUE(ended_by(term_signal, signal)) << where << ": ended by " << term_signal;
            EXPECT_EQ(result.output, NOTICES) << where;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << where;
            if (signal == SIGKILL && mode.refuse_anonymous_files) continue;  // a named file stays
            EXPECT_EQ(dir.entries(), UNTOUCHED) << where;
        }
    }
}

// One converting thread for each processor the tool may run on, up to
// eight: taskset's way of giving a run fewer, as the README says, works.
TEST(FaultInjection, ThreadsFollowTheProcessorsGiven) {
    cpu_set_t own;
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &own)) processors.push_back(cpu);
    }
    const std::string database = testing::sample_database(10);
    const std::string complete = catalogue_of(database);
    for (const std::size_t given : {1u, 2u, 3u}) {
        if (given > processors.size()) break;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (std::size_t i = 0; i < given; ++i) CPU_SET(processors[i], &fewer);
        const RunDir dir(database);
        RunOptions options;
        options.stop_at = "data_written";
        // The tool inherits the affinity of the thread that starts it.
        ASSERT_EQ(::sched_setaffinity(0, sizeof fewer, &fewer), 0);
        testing::RunningTool tool = testing::start_elkard(dir.path(), {}, options);
        ASSERT_EQ(::sched_setaffinity(0, sizeof own, &own), 0);
        const std::string where = std::to_string(given) + " processors";
        ASSERT_TRUE(testing::wait_for_moment(tool)) << where;
        EXPECT_EQ(threads_of(tool.pid), given) << where;
        testing::resume(tool);
        int term_signal = 0;
        const auto result = testing::finish_elkard(tool, &term_signal);
        EXPECT_EQ(result.exit_status, 0) << where;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << where;
    }
}

// SIGKILL cannot be caught. Without a name the new file goes with the
// process until the commit names it; a named temporary file stays behind
// until the commit has renamed it. Either way the catalogue is the old one
// until the commit and the whole new one after it, and the next run that
// succeeds removes what was left.
TEST(FaultInjection, KillAtEveryMoment) {
    const std::string database = testing::sample_database();
    const std::string complete = catalogue_of(database);
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const char* moment : {"replacement_created", "data_written", "commit_begins",
                                   "replacement_named", "commit_ends"}) {
            const bool named_only_now = std::string_view(moment) == "replacement_named";
            if (named_only_now && mode.refuse_anonymous_files) continue;  // no such moment
            const RunDir dir(database);
            const StoppedRun run = signal_at(dir, in_mode(mode), moment, SIGKILL);
            const std::string where = std::string(moment) + ", " + mode.name;
            ASSERT_TRUE(run.stopped) << where;
            EXPECT_EQ(run.term_signal, SIGKILL) << where;
            const bool committed = std::string(moment) == "commit_ends";
            EXPECT_EQ(read_file(dir / "asteroid.cat"), committed ? complete : OLD_CATALOGUE)
                << where;
            const std::vector<std::string> entries = dir.entries();
            if ((mode.refuse_anonymous_files || named_only_now) && !committed) {
                ASSERT_EQ(entries.size(), 3u) << where;
                EXPECT_EQ(entries[1].rfind("asteroid.cat.tmp-", 0), 0u) << where;
            } else {
                EXPECT_EQ(entries, UNTOUCHED) << where;
            }
            // The next run cleans up after this one.
            const auto next = run_elkard(dir.path(), {"-n", "1"}, in_mode(mode));
            EXPECT_EQ(next.exit_status, 0) << where;
            EXPECT_EQ(dir.entries(), UNTOUCHED) << where;
        }
    }
}

// What a later run removes: the temporary files no live run holds, and
// nothing else, not even a file of a temporary name that is not a regular
// file of this user's, or a temporary of another catalogue. A run that
// waits at any moment keeps its file, and completes.
TEST(FaultInjection, CleanUpLeavesLiveRunsAndOtherFilesAlone) {
    const std::string database = testing::sample_database();
    const std::string complete = catalogue_of(database);
    const std::vector<std::string> kept = {"asteroid.cat.backup",     "asteroid.cat.tmp-backup1",
                                           "asteroid.cat.tmp-abc",    "asteroid.cat.tmp-LINK01",
                                           "asteroid.cat.tmp-DIR001", "other.cat.tmp-AAAAAA"};
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        for (const char* moment : BEFORE_COMMIT) {
            const std::string where = std::string(moment) + ", " + mode.name;
            const RunDir dir(database);
            for (const std::string& name : kept) {
                if (name.ends_with("LINK01")) {
                    fs::create_symlink("asteroid.cat.backup", dir / name);
                } else if (name.ends_with("DIR001")) {
                    fs::create_directory(dir / name);
                } else {
                    write_file(dir / name, "the user's\n");
                }
            }
            write_file(dir / "asteroid.cat.tmp-AAAAAA", "left by a killed run\n");

            RunOptions waiting = in_mode(MODES[1]);  // a run whose file has a name
            if (!named_mode_available()) waiting = in_mode(MODES[0]);
            waiting.stop_at = moment;
            testing::RunningTool live = testing::start_elkard(dir.path(), {}, waiting);
            ASSERT_TRUE(testing::wait_for_moment(live)) << where;
            const std::vector<std::string> with_live = dir.entries();

            const auto run = run_elkard(dir.path(), {"-n", "1"}, in_mode(mode));
            EXPECT_EQ(run.exit_status, 0) << where << ": " << run.output;
            std::vector<std::string> expected = with_live;
            std::erase(expected, "asteroid.cat.tmp-AAAAAA");
            EXPECT_EQ(dir.entries(), expected) << where;

            testing::resume(live);
            const auto finished = testing::finish_elkard(live);
            EXPECT_EQ(finished.exit_status, 0) << where << ": " << finished.output;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << where;
            expected = kept;
            expected.insert(expected.end(), {"asteroid.cat", "elkard.dat"});
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(dir.entries(), expected) << where;
            EXPECT_EQ(read_file(dir / "asteroid.cat.tmp-backup1"), "the user's\n") << where;
        }
    }
}

// A run whose new file is taken for a killed run's in the moment between
// its creation and its lock (another run cleans up just then) finds it gone
// once it holds the lock, and starts over with a new file.
TEST(FaultInjection, ARunWhoseFileIsCleanedAwayStartsOver) {
    if (!named_mode_available()) GTEST_SKIP() << "cannot make the system refuse O_TMPFILE here";
    const std::string database = testing::sample_database();
    ScratchDir dir;
    write_file(dir / "elkard.dat", database);
    RunOptions options = in_mode(MODES[1]);
    options.stop_at = "replacement_opened";
    testing::RunningTool slow = testing::start_elkard(dir.path(), {}, options);
    ASSERT_TRUE(testing::wait_for_moment(slow));
    ASSERT_EQ(dir.entries().size(), 2u);  // the database and the slow run's new file

    EXPECT_EQ(run_elkard(dir.path(), {"-n", "1"}).exit_status, 0);
    EXPECT_EQ(dir.entries(), UNTOUCHED);  // the new file taken for a leftover

    testing::resume(slow);
    const auto run = testing::finish_elkard(slow);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(run.output, NOTICES + summary(500, 500));
    EXPECT_EQ(read_file(dir / "asteroid.cat"), catalogue_of(database));
    EXPECT_EQ(dir.entries(), UNTOUCHED);
}

// Without locks a run cannot tell a killed run's file from a live one's:
// it removes none, and still writes its catalogue.
TEST(FaultInjection, WithoutLocksNothingIsRemoved) {
    const std::string database = testing::sample_database();
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        ScratchDir dir;
        write_file(dir / "elkard.dat", database);
        write_file(dir / "asteroid.cat.tmp-AAAAAA", "left by a killed run\n");
        RunOptions options = in_mode(mode);
        options.refuse_locks = true;
        const auto run = run_elkard(dir.path(), {}, options);
        ASSERT_NE(run.exit_status, 125) << "cannot make the system refuse flock here";
        EXPECT_EQ(run.exit_status, 0) << mode.name << ": " << run.output;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), catalogue_of(database)) << mode.name;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{
                                     "asteroid.cat", "asteroid.cat.tmp-AAAAAA", "elkard.dat"}))
            << mode.name;
    }
}

// A real crash: a stack too small for the tool. The handler of the named
// temporary file runs on a stack of its own and removes the file.
TEST(FaultInjection, CrashOnAStackOverflow) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reports a stack overflow itself";
#endif
    if (std::getenv("ELKARD_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "the wrapper has the stack";
    for (const Mode& mode : MODES) {
        if (mode.refuse_anonymous_files && !named_mode_available()) continue;
        const RunDir dir(testing::sample_database());
        RunOptions options = in_mode(mode);
        options.stack_limit = 48 * 1024;
        int term_signal = 0;
        const auto run = testing::finish_elkard(testing::start_elkard(dir.path(), {}, options),
                                                &term_signal);
        if (term_signal == 0) {
            EXPECT_EQ(run.exit_status, 0) << mode.name;  // a build frugal enough for the stack
            continue;
        }
        EXPECT_EQ(term_signal, SIGSEGV) << mode.name;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << mode.name;
        EXPECT_EQ(dir.entries(), UNTOUCHED) << mode.name;
    }
}

// --- the database changed while it is read -------------------------------------

TEST(FaultInjection, DatabaseChangedDuringTheRun) {
    const std::string database = testing::sample_database();
    std::string changed = database;
    changed[115] = changed[115] == '9' ? '8' : '9';  // the first mean anomaly
    enum class How {
        truncate,            // cut to the content
        overwrite,           // the content written over the start
        overwrite_in_place,  // the same, then its modification time put back
        replace,             // a new file renamed over it, with the old time
    };
    const struct {
        const char* what;
        const char* moment;
        std::vector<std::string> args;
        std::string content;  // written at the moment
        How how;
    } cases[] = {
        // Before the first read: the file ends before the size it had.
        {"truncated before it is read",
         "replacement_created",
         {},
         database.substr(0, 40000),
         How::truncate},
        {"emptied before it is read", "replacement_created", {}, "", How::truncate},
        // After the last read: its size, times or identity differ at the end.
        {"truncated after it was read",
         "data_written",
         {},
         database.substr(0, 40000),
         How::truncate},
        {"rewritten in place", "data_written", {}, changed, How::overwrite},
        {"grown", "data_written", {}, database + database, How::overwrite},
        {"truncated under a limit",
         "data_written",
         {"-n", "10"},
         database.substr(0, 40000),
         How::truncate},
        // As rsync --inplace -t or touch -d leave it: size and time as before.
        {"rewritten, its time put back", "data_written", {}, changed, How::overwrite_in_place},
        {"replaced under its name, same size and time", "data_written", {}, changed, How::replace},
    };
    for (const auto& c : cases) {
        const RunDir dir(database);
        const fs::path path = dir / "elkard.dat";
        // An old time, so that a change made in the same clock tick still shows.
        const auto old_time = fs::last_write_time(path) - std::chrono::hours(24 * 365);
        fs::last_write_time(path, old_time);
        RunOptions options;
        options.stop_at = c.moment;
        testing::RunningTool tool = testing::start_elkard(dir.path(), c.args, options);
        ASSERT_TRUE(testing::wait_for_moment(tool)) << c.what;
        if (c.how == How::replace) {
            write_file(dir / "copy", c.content);
            fs::last_write_time(dir / "copy", old_time);
            fs::rename(dir / "copy", path);
        } else {
            const int fd = ::open(path.c_str(), O_WRONLY | (c.how == How::truncate ? O_TRUNC : 0));
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, c.content.data(), c.content.size()),
                      static_cast<ssize_t>(c.content.size()));
            ::close(fd);
            if (c.how == How::overwrite_in_place) fs::last_write_time(path, old_time);
        }
        testing::resume(tool);
        const auto run = testing::finish_elkard(tool);
        const std::string notices =
            testing::BANNER + (c.args.empty() ? testing::DEFAULT_NOTICES
                                              : "Will process 10 asteroids\nWill output asteroids "
                                                "independent of elongation\n");
        EXPECT_EQ(run.exit_status, 1) << c.what;
        EXPECT_EQ(run.output, notices + "Unable to read ELKARD.DAT.") << c.what;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.what;
        EXPECT_EQ(dir.entries(), UNTOUCHED) << c.what;
    }
}

// --- the console -------------------------------------------------------------------

// Messages that cannot be written: the conversion is done as usual, the new
// catalogue is in place, and the status says that something was lost.
TEST(FaultInjection, ConsoleThatCannotBeWritten) {
    const std::string database = testing::sample_database();
    const std::string complete = catalogue_of(database);
    for (const testing::Console console : {testing::Console::full_device, testing::Console::closed_pipe}) {
        const RunDir dir(database);
        RunOptions options;
        options.console = console;
        int term_signal = 0;
        const auto run =
            testing::finish_elkard(testing::start_elkard(dir.path(), {}, options), &term_signal);
        const int which = static_cast<int>(console);
        EXPECT_EQ(term_signal, 0) << which;
        EXPECT_EQ(run.exit_status, 1) << which;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << which;
        EXPECT_EQ(dir.entries(), UNTOUCHED) << which;
    }
}

// --- memory -------------------------------------------------------------------------

// Address-space limits in steps of 16 KiB across the whole band in which the
// tool starts: from too small for the system to load it (exit 127, nothing
// on standard output) to enough for the run. Every run that starts either
// completes or says it lacks memory and changes nothing; none ends in
// between (an exception that needs memory to be thrown, say).
TEST(FaultInjection, NotEnoughMemoryAtEveryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than any limit tried";
#endif
    if (std::getenv("ELKARD_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "the wrapper needs the memory";
    const std::string database = testing::sample_database();
    enum class Outcome { not_started, short_of_memory, completed };
    const auto run_with = [&](long limit) {
        const RunDir dir(database);
        RunOptions options;
        options.address_space_limit = limit;
        int term_signal = 0;
        const auto run =
            testing::finish_elkard(testing::start_elkard(dir.path(), {}, options), &term_signal);
        const std::string where = std::to_string(limit >> 10) + " KiB";
        if (run.exit_status == 127 && run.output.empty()) return Outcome::not_started;
        EXPECT_EQ(term_signal, 0) << where;
        if (run.exit_status == 0) {
            EXPECT_EQ(run.output, NOTICES + summary(500, 500)) << where;
            return Outcome::completed;
        }
        EXPECT_EQ(run.exit_status, 1) << where;
        EXPECT_EQ(run.output, NOTICES + "Not enough memory.") << where;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << where;
        EXPECT_EQ(dir.entries(), UNTOUCHED) << where;
        return Outcome::short_of_memory;
    };
    constexpr long COARSE = 256L << 10;
    constexpr long FINE = 16L << 10;
    constexpr long MOST = 256L << 20;
    long start = 1L << 20;  // too small for any build
    while (start < MOST && run_with(start) == Outcome::not_started) start += COARSE;
    ASSERT_LT(start, MOST) << "the tool never started";

    int short_of_memory = 0;
    int completed_in_a_row = 0;
    for (long limit = start - COARSE; limit < MOST && completed_in_a_row < 8; limit += FINE) {
        const Outcome outcome = run_with(limit);
        short_of_memory += outcome == Outcome::short_of_memory ? 1 : 0;
        completed_in_a_row = outcome == Outcome::completed ? completed_in_a_row + 1 : 0;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(completed_in_a_row, 8);
    EXPECT_GT(short_of_memory, 0) << "no limit let the tool start and then run short";
}

// --- durability ---------------------------------------------------------------------

// The system calls that put the catalogue on the disk, in their order, as
// strace sees them: the data handed to the disk while it is written, all of
// it synced before the new file takes the catalogue's name, nothing but the
// rename after a file without a name gets its temporary one (the new file is
// closed only once it is the catalogue), the directory synced after the
// rename and before the summary is written.
TEST(FaultInjection, CatalogueReachesTheDiskBeforeItIsAnnounced) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "LeakSanitizer cannot run under strace";
#endif
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    if (std::getenv("ELKARD_TEST_WRAPPER") != nullptr) GTEST_SKIP() << "already run under a wrapper";
    // A catalogue of 4.4 MB: write-back starts while it is written.
    const std::string database = testing::sample_database(64);
    // A private earlier catalogue: the permissions the new file takes from
    // it reach the disk with the data (fsync, not fdatasync).
    for (const bool private_catalogue : {false, true}) {
        for (const Mode& mode : MODES) {
            if (mode.refuse_anonymous_files && !named_mode_available()) continue;
            const RunDir dir(database);
            const ScratchDir log_dir;
            if (private_catalogue) ::chmod((dir / "asteroid.cat").c_str(), 0600);
            RunOptions options = in_mode(mode);
            const std::string log = (log_dir / "calls").string();
            options.wrapper = {"strace",
                               "-qq",
                               "-y",
                               "-o",
                               log,
                               "-e",
                               "trace=write,close,sync_file_range,fdatasync,fsync,linkat,rename,"
                               "renameat,renameat2"};
            const auto run = run_elkard(dir.path(), {}, options);
            ASSERT_EQ(run.exit_status, 0) << mode.name << ": " << run.output;

            // One word per call, in order: its name, for the syncs whether the
            // descriptor was the directory; of the writes only those to the
            // console.
            std::vector<std::string> calls;
            std::string new_file;  // "(5<" for descriptor 5
            std::istringstream lines(read_file(log));
            for (std::string line; std::getline(lines, line);) {
                const std::string name = line.substr(0, line.find('('));
                const bool of_directory =
                    line.find("<" + dir.path().string() + ">") != std::string::npos;
                if (name == "write") {
                    if (line.rfind("write(1<", 0) == 0) calls.push_back("write console");
                    continue;
                }
                // The new file, known by its descriptor from its sync, is closed
                // once it is the catalogue.
                if (name == "fdatasync" || (name == "fsync" && !of_directory))
                    new_file = line.substr(line.find('('), line.find('<') - line.find('(') + 1);
                if (name == "close") {
                    if (!new_file.empty() && line.rfind("close" + new_file, 0) == 0) {
                        calls.push_back("close new file");
                    }
                    continue;
                }
                calls.push_back(
                    name + (name.find("sync") != std::string::npos && of_directory ? " dir" : ""));
            }
            // The banner and settings, flushed before the database is opened.
            std::vector<std::string> expected = {"write console", "sync_file_range",
                                                 private_catalogue ? "fsync" : "fdatasync"};
            if (!mode.refuse_anonymous_files) expected.push_back("linkat");
            expected.insert(expected.end(),
                            {"rename", "close new file", "fsync dir", "write console"});
            EXPECT_EQ(calls, expected) << mode.name << ":\n" << read_file(log);
        }
    }
}

}  // namespace
}  // namespace elkard

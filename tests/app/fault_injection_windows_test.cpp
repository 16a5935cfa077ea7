// Failures provoked from outside the tool, the way a user's machine can
// produce them on Windows, and what they leave behind: the catalogue held
// open by another program (the chart program, say), a read-only catalogue,
// the database held open for writing, Ctrl-C and a forced end at every
// moment of a run, from the middle of writing to the move of the new
// catalogue. Every failure prints one message, exits with a failure status,
// leaves an earlier catalogue exactly as it was and leaves no temporary file
// behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include <sddl.h>

#include "tests/support/test_support.hpp"

namespace elkard {
namespace {

namespace fs = std::filesystem;
using testing::catalogue_of;
using testing::NOTICES;
using testing::OLD_CATALOGUE;
using testing::read_file;
using testing::run_elkard;
using testing::RunDir;
using testing::ScratchDir;
using testing::UNTOUCHED;
using testing::write_file;

// A file opened by this process the way a program opens one it does not want
// changed under it (readers welcome, no writing, no deleting), or one that it
// is writing.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& path, bool writing = false)
        : handle_(::CreateFileW(path.wstring().c_str(), writing ? GENERIC_WRITE : GENERIC_READ,
                                writing ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    [[nodiscard]] bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

TEST(FaultInjection, CatalogueHeldOpenByAnotherProgram) {
    const RunDir dir(testing::sample_database());
    {
        const HeldOpen chart(dir / "asteroid.cat");
        ASSERT_TRUE(chart.held());
        const auto run = run_elkard(dir.path(), {});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, NOTICES + "Unable to write asteroid.cat");
        EXPECT_EQ(dir.entries(), UNTOUCHED);
    }
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);

    // Once the other program lets go, the next run succeeds.
    EXPECT_EQ(run_elkard(dir.path(), {"-n", "1"}).exit_status, 0);
    EXPECT_EQ(fs::file_size(dir / "asteroid.cat"), 137u);
}

// A database that another program is writing is not read; one that the tool
// is reading cannot be written.
TEST(FaultInjection, DatabaseHeldOpenForWriting) {
    const RunDir dir(testing::sample_database());
    {
        const HeldOpen writer(dir / "elkard.dat", true);
        ASSERT_TRUE(writer.held());
        const auto run = run_elkard(dir.path(), {});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, NOTICES + "Unable to open ELKARD.DAT.");
        EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
        EXPECT_EQ(dir.entries(), UNTOUCHED);
    }

    testing::RunOptions options;
    options.stop_at = "replacement_created";
    testing::RunningTool tool = testing::start_elkard(dir.path(), {}, options);
    ASSERT_TRUE(testing::wait_for_moment(tool));
    const HeldOpen late_writer(dir / "elkard.dat", true);
    const bool refused = !late_writer.held();
    const bool not_deleted = ::DeleteFileW((dir / "elkard.dat").wstring().c_str()) == 0;
    testing::resume(tool);
    const auto run = testing::finish_elkard(tool);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(not_deleted);
    EXPECT_EQ(run.exit_status, 0) << run.output;
}

// The moments a run is stopped at (see app/platform_moments.hpp), on a
// database of several blocks of lines, so that "data_written" comes in the
// middle of the run.
struct MomentCase {
    const char* moment;
    bool in_commit;  // a Ctrl-C waits for the commit's end
    bool moved;      // the new catalogue has taken the earlier one's place
};
constexpr MomentCase MOMENTS[] = {{"replacement_created", false, false},
                                  {"data_written", false, false},
                                  {"commit_begins", true, false},
                                  {"commit_ends", true, true}};
// Twenty copies of the example: two blocks of lines.
constexpr int MOMENT_DATABASE_COPIES = 20;

// Windows removes the temporary file when it closes the handles of the ended
// process; Wine does so a moment after the process counts as ended. Waits
// for the directory's changes until it holds only what a run leaves (the
// bound on one wait only keeps a fault from hanging the test).
std::vector<std::string> entries_once_settled(const ScratchDir& dir) {
    const HANDLE change = ::FindFirstChangeNotificationW(dir.path().wstring().c_str(), FALSE,
                                                         FILE_NOTIFY_CHANGE_FILE_NAME);
    if (change == INVALID_HANDLE_VALUE) return dir.entries();
    while (dir.entries() != UNTOUCHED && ::WaitForSingleObject(change, 60000) == WAIT_OBJECT_0 &&
           ::FindNextChangeNotification(change)) {
    }
    ::FindCloseChangeNotification(change);
    return dir.entries();
}

// Starts the stopping copy of the tool in dir, to stop at moment.
testing::RunningTool start_to_stop(const RunDir& dir, const char* moment, bool own_console) {
    testing::RunOptions options;
    options.own_console = own_console;
    options.stop_at = moment;
    return testing::start_elkard(dir.path(), {}, options);
}

// A Ctrl-C before the commit ends the run with the earlier catalogue; from
// the start of the commit on, the run completes with the new one.
TEST(FaultInjection, ControlCAtEveryMoment) {
    const std::string database = testing::sample_database(MOMENT_DATABASE_COPIES);
    const std::string complete = catalogue_of(database);
    for (const MomentCase& c : MOMENTS) {
        const RunDir dir(database);
        testing::RunningTool tool = start_to_stop(dir, c.moment, true);
        ASSERT_TRUE(testing::wait_for_moment(tool)) << c.moment;
        testing::interrupt(tool);
        // Before the commit the Ctrl-C ends the run while it waits here; from
        // the commit on it waits for the run.
        if (c.in_commit) testing::resume(tool);
        const auto run = testing::finish_elkard(tool);
        if (c.in_commit) {
            EXPECT_EQ(run.exit_status, 0) << c.moment;
            EXPECT_EQ(read_file(dir / "asteroid.cat"), complete) << c.moment;
        } else {
            EXPECT_EQ(run.exit_status, static_cast<int>(0xC000013Au)) << c.moment;  // STATUS_CONTROL_C_EXIT
            EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE) << c.moment;
        }
        EXPECT_EQ(entries_once_settled(dir), UNTOUCHED) << c.moment;
    }
}

// Nothing in the tool runs when it is ended from outside (the Task Manager,
// TerminateProcess): Windows itself removes the temporary catalogue, which
// is marked for deletion from its creation until the move. The catalogue is
// the earlier one until the move and the complete new one after it.
TEST(FaultInjection, ForcedEndAtEveryMoment) {
    const std::string database = testing::sample_database(MOMENT_DATABASE_COPIES);
    const std::string complete = catalogue_of(database);
    for (const MomentCase& c : MOMENTS) {
        const RunDir dir(database);
        testing::RunningTool tool = start_to_stop(dir, c.moment, false);
        ASSERT_TRUE(testing::wait_for_moment(tool)) << c.moment;
        testing::kill_outright(tool);
        const auto run = testing::finish_elkard(tool);
        EXPECT_EQ(run.exit_status, 1) << c.moment;
        EXPECT_EQ(read_file(dir / "asteroid.cat"), c.moved ? complete : OLD_CATALOGUE)
            << c.moment;
        EXPECT_EQ(entries_once_settled(dir), UNTOUCHED) << c.moment;
    }
}

TEST(FaultInjection, ReadOnlyCatalogueIsNotReplaced) {
    const RunDir dir(testing::sample_database());
    const std::wstring catalogue = (dir / "asteroid.cat").wstring();
    ASSERT_TRUE(::SetFileAttributesW(catalogue.c_str(), FILE_ATTRIBUTE_READONLY));

    const auto run = run_elkard(dir.path(), {});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, NOTICES + "Unable to write asteroid.cat");
    EXPECT_EQ(read_file(dir / "asteroid.cat"), OLD_CATALOGUE);
    EXPECT_EQ(dir.entries(), UNTOUCHED);
    EXPECT_NE(::GetFileAttributesW(catalogue.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    ::SetFileAttributesW(catalogue.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be cleaned up
}

// A file's access rights (its discretionary ACL) in the system's text form,
// or "" when they cannot be read.
std::string access_of(const fs::path& path) {
    const HANDLE file = ::CreateFileW(path.wstring().c_str(), READ_CONTROL,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    alignas(8) unsigned char descriptor[64 * 1024];
    DWORD needed = 0;
    char* text = nullptr;
    std::string access;
    if (::GetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor, sizeof descriptor,
                                  &needed) &&
        ::ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
        access = text;
        ::LocalFree(text);
    }
    ::CloseHandle(file);
    return access;
}

// An earlier catalogue's access rights and its hidden mark go to the new
// one; a first catalogue gets the folder's default access.
TEST(FaultInjection, NewCatalogueKeepsTheAccessRightsAndAttributes) {
    // Protected from the folder's: the owner, the system and the
    // administrators may do anything, the users of the machine only read.
    const char* const PRIVATE = "D:P(A;;FA;;;OW)(A;;FA;;;SY)(A;;FA;;;BA)(A;;FR;;;BU)";
    const RunDir first(testing::sample_database());
    ::DeleteFileW((first / "asteroid.cat").wstring().c_str());
    ASSERT_EQ(run_elkard(first.path(), {"-n", "2"}).exit_status, 0);
    const std::string folder_default = access_of(first / "asteroid.cat");

    const RunDir dir(testing::sample_database());
    const fs::path old = dir / "asteroid.cat";
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorA(PRIVATE, SDDL_REVISION_1,
                                                                       &wanted, nullptr));
    const BOOL set = ::SetFileSecurityW(old.wstring().c_str(), DACL_SECURITY_INFORMATION, wanted);
    ::LocalFree(wanted);
    ASSERT_TRUE(set);
    const std::string before = access_of(old);
    ASSERT_NE(before, folder_default) << "the access rights set did not hold";
    ASSERT_TRUE(::SetFileAttributesW(old.wstring().c_str(), FILE_ATTRIBUTE_HIDDEN));

    const auto run = run_elkard(dir.path(), {"-n", "2"});
    ASSERT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(access_of(old), before) << folder_default;
    EXPECT_NE(::GetFileAttributesW(old.wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(dir.entries(), UNTOUCHED);
}

// A file of a temporary name that has another name too is the user's, and
// so is one that was the earlier catalogue's second name: the clean-up
// leaves both alone.
TEST(FaultInjection, HardLinksAreNotLeftovers) {
    const std::string database = testing::sample_database();
    for (const char* linked : {"asteroid.cat", "asteroid.cat.backup"}) {
        const RunDir dir(database);
        write_file(dir / "asteroid.cat.backup", OLD_CATALOGUE);
        fs::create_hard_link(dir / linked, dir / "asteroid.cat.tmp-HARDLK");
        const auto run = run_elkard(dir.path(), {});
        EXPECT_EQ(run.exit_status, 0) << linked << ": " << run.output;
        EXPECT_EQ(read_file(dir / "asteroid.cat.tmp-HARDLK"), OLD_CATALOGUE) << linked;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "asteroid.cat.backup",
                                                           "asteroid.cat.tmp-HARDLK", "elkard.dat"}))
            << linked;
    }
}

// A temporary file that a forced end in the instant before its mark left
// behind is removed by the next run that succeeds, unless a program holds
// it open: a live run's, stopped here at a moment, is kept and completes.
// Files of other names are not touched.
TEST(FaultInjection, LeftoversAreRemovedAndLiveFilesKept) {
    const std::string database = testing::sample_database();
    ScratchDir dir;
    write_file(dir / "elkard.dat", database);
    write_file(dir / "asteroid.cat.tmp-AAAAAA", "left by a forced end\n");
    write_file(dir / "asteroid.cat.tmp-backup1", "the user's\n");
    write_file(dir / "asteroid.cat.backup", "the user's\n");
    testing::RunOptions options;
    options.stop_at = "data_written";
    testing::RunningTool live = testing::start_elkard(dir.path(), {}, options);
    ASSERT_TRUE(testing::wait_for_moment(live));
    std::vector<std::string> expected = dir.entries();
    std::erase(expected, "asteroid.cat.tmp-AAAAAA");
    expected.insert(expected.begin(), "asteroid.cat");

    const auto run = run_elkard(dir.path(), {"-n", "1"});
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(dir.entries(), expected);

    testing::resume(live);
    EXPECT_EQ(testing::finish_elkard(live).exit_status, 0);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"asteroid.cat", "asteroid.cat.backup",
                                                       "asteroid.cat.tmp-backup1", "elkard.dat"}));
}

}  // namespace
}  // namespace elkard

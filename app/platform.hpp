// Everything the tool asks of the operating system: reading the database
// and noticing when it changes under the tool, writing the catalogue to a
// new file that replaces the old one in one step and survives a power cut
// once it has, and the end of a run interrupted from outside.
//
// Implemented once for POSIX systems (platform_posix.cpp, with the list of
// signals it handles in platform_signals_posix.hpp, which the tests share)
// and once for Windows (platform_windows.cpp); the build picks one. Nothing
// else includes a system header or tests which system it is on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace elkard::platform {

// An open file: a descriptor on POSIX systems, a handle on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NO_FILE = -1;

// Sets up the process so that every failed write is reported to the writer.
// Notes:
//   1. POSIX: SIGPIPE and SIGXFSZ are ignored, so that a closed pipe on the
//      console and a file-size limit make a write fail (EPIPE, EFBIG)
//      instead of ending the process in the middle of a run.
//   2. Windows: nothing to do.
void prepare_process() noexcept;

// How many processors the process may run on: those of its affinity mask
// where the system tells, else those on line; at least 1.
unsigned usable_processors() noexcept;

// Keeps interruptions from outside off the calling thread, a helper thread
// of the conversion, so that they reach the main thread, whose handlers and
// commit decide what each one does.
// Notes:
//   1. POSIX: every signal is blocked in the thread. Signals that an
//      instruction raises (a fault) still end the process.
//   2. Windows: nothing to do (a Ctrl-C comes on a thread of its own).
void keep_interruptions_off_this_thread() noexcept;

// Waiting for another thread of the process to change a counter, as the
// conversion's threads wait for work and for each other.
//   wait_for_change: returns once word no longer holds value, or sooner (the
//                    caller looks again)
//   wake_waiters:    wakes every thread waiting on word, once word has been
//                    changed
// Notes:
//   1. POSIX: the standard library's wait and notify of the atomic (a futex
//      on Linux).
//   2. Windows: WaitOnAddress and WakeByAddressAll (Windows 8 and later),
//      which wait in the process unless there is nothing to do but sleep.
void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept;
void wake_waiters(std::atomic<std::uint32_t>& word) noexcept;

// Opens a file for reading its bytes as they are (no line-end or end-of-file
// translation).
//   path: file name, relative to the current directory
//   returns: the open file, or NO_FILE when it cannot be opened
// Notes:
//   1. A directory opens like a file; reading it then fails. Both systems
//      thus report a directory in place of the database as unreadable.
//   2. Windows: the file is shared for reading only, so nothing can write to
//      it or delete it while it is open, and a file that another program
//      holds open for writing does not open.
FileHandle open_for_reading(const char* path) noexcept;

// Whether the directory has an entry of that name (of any kind, a dangling
// symbolic link included). Windows compares names without regard to case,
// POSIX systems exactly.
bool entry_exists(const char* path) noexcept;

// Reads until size bytes have arrived or the file ends.
//   returns: the number of bytes delivered (fewer than size only at the end
//            of the file), or -1 on a read error
long long read_fully(FileHandle file, char* data, std::size_t size) noexcept;

// Closes a file opened by open_for_reading.
void close_file(FileHandle file) noexcept;

// What tells whether a file has been changed or replaced.
struct FileStamp {
    bool regular = false;     // a regular file (not a pipe, FIFO or device)
    long long size = 0;       // bytes; regular files only
    long long modified = 0;   // last modification, in the system's own units
    // Last change of the data or the attributes, in the system's own units:
    // POSIX systems set it to the clock at every change, and no call sets it
    // back (a copy that restores the modification time still changes it).
    long long changed = 0;
    // The file's identity on its system: device and file number (POSIX),
    // volume serial and file index (Windows).
    std::uint64_t device = 0;
    std::uint64_t identity = 0;
};

// Whether two stamps are of one and the same regular file.
constexpr bool same_file(const FileStamp& a, const FileStamp& b) noexcept {
    return a.regular && b.regular && a.device == b.device && a.identity == b.identity;
}

// The stamp of an open file as it is now; regular is false when the file is
// not a regular file or its stamp cannot be had.
FileStamp stamp_of(FileHandle file) noexcept;

// The stamp of the file that path names now (following symbolic links), as
// stamp_of gives it.
FileStamp stamp_of_path(const char* path) noexcept;

// Room for the path of a replacement (its name beside the target).
inline constexpr std::size_t REPLACEMENT_PATH_CAPACITY = 4096;

// A new file that is to replace a target file when complete: the
// "replacement" of the target.
struct Replacement {
    FileHandle file = NO_FILE;
    // Its name while it has one, NUL-terminated, empty when it has none:
    // always named on Windows; on POSIX systems only when the system cannot
    // create a file without a name (see create_replacement).
    char path[REPLACEMENT_PATH_CAPACITY] = {};
    // POSIX: the target's directory, for making the rename durable.
    FileHandle directory = NO_FILE;
    // Bytes written, and how many of them the disk has been asked to start
    // writing back (not known to be written: the commit waits for that).
    std::uint64_t written = 0;
    std::uint64_t write_back_started = 0;
    // After the commit: the file it replaced (regular false when none), for
    // remove_abandoned_replacements.
    FileStamp replaced;
};

// Creates a new, empty file in the target's directory, for writing.
//   target: the file it will replace; need not exist
//   replacement: receives the open file
//   returns: false when no file could be created
// Notes:
//   1. However the process ends before the commit, the file goes with it.
//      Linux: the file has no name until the commit (O_TMPFILE), so any end
//      of the process, a crash or SIGKILL included, leaves nothing. Where
//      the file system or the system refuses that (or /proc is not mounted),
//      the file gets a temporary name (see app/temporary_name.hpp); every
//      signal whose default action ends the process then removes it first,
//      and only SIGKILL leaves it behind. Windows: the file is marked for
//      deletion, which Windows carries out at any end of the process.
//   2. POSIX: the file is locked (flock) for as long as the process has it,
//      so that remove_abandoned_replacements of another run leaves it alone.
//      Where the file system has no locks, it is not locked.
//   3. Allocates no memory.
bool create_replacement(const char* target, Replacement& replacement) noexcept;

// Writes all of size bytes at the end of the replacement. Returns false on
// failure.
// Notes:
//   1. Every few megabytes the data written so far is handed to the disk
//      (Linux), so that little is left to wait for at the commit.
bool write_replacement(Replacement& replacement, const char* data, std::size_t size) noexcept;

// Puts the replacement in place of the target in one step: a reader of the
// target sees either the old file or the whole new one, and so does the
// disk after a power cut.
//   returns: false when any of it failed; the target is then as it was and
//            the replacement is still there, for discard_replacement
// Notes:
//   1. The data reaches the disk before the replacement takes the target's
//      place, and the new name reaches it before this returns.
//   2. Interruptions wait: on success, a signal (POSIX) or a Ctrl-C
//      (Windows) that arrives from the start of the commit on no longer ends
//      the process, which finishes as a successful run. On failure one that
//      arrived during the commit takes effect before this returns.
//   3. POSIX: a target that is a regular file (or a symbolic link to one)
//      hands its permission bits to the new file, and its owner and group
//      where the process may set them; where the group cannot be kept, the
//      group gets no more than others. Linux: its extended attributes go
//      too, its ACL among them (adjusted where the group is another); where
//      the ACL cannot be set, the group's bits are those the ACL granted the
//      owning group, not its mask. Without a target the new file has the
//      permissions of any newly created file (0666 less the umask). Setting
//      them is best effort: a file system that refuses it (many FUSE and
//      network mounts) does not fail the commit. No user or group gets
//      access to the new file that the target denied it.
//   4. Windows: a target hands its access rights (its discretionary ACL)
//      and its hidden, system and not-indexed attributes to the new file,
//      best effort; without a target the new file gets the directory's
//      default access. A target that is read-only, or held open by a program
//      that does not share it for deletion, is not replaced.
//   5. Allocates no memory.
bool commit_replacement(Replacement& replacement, const char* target) noexcept;

// Removes the replacements of target that runs ended by SIGKILL, a power cut
// or a crash of the system left behind: the files of target's temporary
// names (see app/temporary_name.hpp) in its directory that no live process
// holds. Best effort; called after a successful commit.
//   replaced: the file the commit replaced (Replacement::replaced)
// Notes:
//   1. A file that has another name as well (a hard link), or is the file
//      just replaced (which had target's name too until the commit), is
//      never a leftover: it is the user's.
//   2. POSIX: a file is removed only when it belongs to this user, its lock
//      (see create_replacement) can be taken at once, and its name still
//      names it once the lock is held. Where the file system has no locks,
//      nothing is removed.
//   3. Windows: a file is removed only when no process has it open.
void remove_abandoned_replacements(const char* target, const FileStamp& replaced) noexcept;

// For a caller that goes on after a successful commit (the tool itself ends
// its process instead): the interruptions held since the commit's start are
// dropped, and new ones take effect again. Does nothing when none are held.
void release_interruptions() noexcept;

// Closes and removes a replacement that was not committed. Does nothing for
// one that was, or was never created.
void discard_replacement(Replacement& replacement) noexcept;

}  // namespace elkard::platform

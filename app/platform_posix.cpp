// The operating-system calls of the tool on POSIX systems.
//
// The replacement catalogue is, where Linux allows it, a file without a name
// (O_TMPFILE) in the target's directory: whatever ends the process before
// the commit, the file goes with it. The commit gives it a fresh temporary
// name (linkat through /proc/self/fd) and renames that over the target.
//
// Elsewhere the replacement is an ordinary file with a temporary name, and
// a handler for every signal that would end the process removes it first;
// signals are blocked from before the file exists until the handlers are in
// place.
//
// Either way the file is locked (flock) from its creation until the process
// ends, so that a later run can tell the temporary files of killed runs,
// which it removes, from those of live ones, which it leaves alone.
//
// Nothing here allocates memory: paths are held in fixed buffers, so that a
// run short of memory fails with its message and never half-way.
//
// The commit is one step for signals: every signal is blocked from its
// start, and after a successful commit they stay blocked for the little
// that is left of the run (the summary), so that a signal in that time does
// not turn a complete run into a failed one.
#include "app/platform.hpp"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <span>
#include <string_view>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#endif

#include "app/platform_moments.hpp"
#include "app/platform_signals_posix.hpp"
#include "app/posix_acl.hpp"
#include "app/temporary_name.hpp"

namespace elkard::platform {
namespace {

int descriptor(FileHandle file) noexcept { return static_cast<int>(file); }

// Bytes written between two hand-overs of the new data to the disk: enough
// for the disk to write efficiently, few enough that the commit waits for
// little.
constexpr std::uint64_t WRITE_BACK_STEP = 4u << 20;

// --- removing a named replacement when a signal ends the run ----------------

// The ending signals with the real-time ones added (those the process
// ignores when a handler would be installed stay ignored).
sigset_t ending_signals() noexcept {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : ENDING_SIGNALS) sigaddset(&set, signal_number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&set, signal_number);
    }
#endif
    return set;
}

// The signal mask from before a successful commit, while the commit holds
// every signal.
sigset_t mask_before_commit;
bool holding_signals = false;

// The named replacement, for the handler. At most one is pending at a time.
char named_replacement[REPLACEMENT_PATH_CAPACITY];
volatile std::sig_atomic_t named_replacement_set = 0;

// Room for the handler to run on when the signal is a stack overflow.
alignas(16) char handler_stack[64 * 1024];

// Removes the named replacement, then ends the process by the same signal
// with its default action (for a fault, the faulting instruction raises it
// again once the handler returns).
extern "C" void remove_replacement_and_end(int signal_number) {
    if (named_replacement_set != 0) ::unlink(named_replacement);
    struct sigaction default_action{};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

void install_handlers() noexcept {
    static bool installed = false;
    if (installed) return;
    installed = true;
    stack_t alternate{};
    alternate.ss_sp = handler_stack;
    alternate.ss_size = sizeof handler_stack;
    ::sigaltstack(&alternate, nullptr);

    const sigset_t all_ending = ending_signals();
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&all_ending, signal_number) != 1) continue;
        struct sigaction action{};
        action.sa_handler = remove_replacement_and_end;
        action.sa_mask = all_ending;
        action.sa_flags = SA_ONSTACK;
        struct sigaction previous{};
        if (::sigaction(signal_number, nullptr, &previous) != 0) continue;
        // A signal the caller chose to ignore (nohup, say) stays ignored.
        if (previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal_number, &action, nullptr);
    }
}

// --- names --------------------------------------------------------------------

using PathBuffer = char[REPLACEMENT_PATH_CAPACITY];

// The directory of target ("." for a bare name). Returns false when it does
// not fit.
bool directory_of(const char* target, PathBuffer& directory) noexcept {
    const char* slash = std::strrchr(target, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
        return true;
    }
    const std::size_t length = slash == target ? 1 : static_cast<std::size_t>(slash - target);
    if (length >= sizeof directory) return false;
    std::memcpy(directory, target, length);
    directory[length] = '\0';
    return true;
}

// The name of target inside its directory.
const char* base_name(const char* target) noexcept {
    const char* slash = std::strrchr(target, '/');
    return slash == nullptr ? target : slash + 1;
}

std::uint64_t name_seed() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
}

// How many names are tried before creating a file is given up.
constexpr int NAME_ATTEMPTS = 100;

bool same_file(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// --- locks ----------------------------------------------------------------------

// Locks the file for as long as the process holds it. Best effort: a file
// system without locks leaves the file unlocked (and then no other run
// removes anything, see remove_abandoned_replacements). Waiting is short: on
// a new file the only other holder can be a cleaning run, for the moment it
// takes to remove it.
void lock_for_life(int fd) noexcept {
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// --- the anonymous replacement -------------------------------------------------

// The /proc path through which an anonymous file can be given a name.
using ProcPath = char[32];
void proc_path(int fd, ProcPath& path) noexcept {
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
}

// An anonymous file in the directory (open as directory, or -1 and named
// by path), or -1 where the system cannot make one or could not name it
// later.
int create_anonymous(int directory, const char* path) noexcept {
#ifdef O_TMPFILE
    constexpr int FLAGS = O_TMPFILE | O_WRONLY | O_CLOEXEC;
    const int fd =
        directory >= 0 ? ::openat(directory, ".", FLAGS, 0666) : ::open(path, FLAGS, 0666);
    if (fd < 0) return -1;
    ProcPath link;
    proc_path(fd, link);
    if (::access(link, F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
#else
    (void)directory;
    (void)path;
    return -1;
#endif
}

// Gives the anonymous file a fresh name beside target. Returns false when
// no name could be given.
bool link_under_fresh_name(int fd, const char* target, PathBuffer& name) noexcept {
    ProcPath from;
    proc_path(fd, from);
    const std::uint64_t seed = name_seed();
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        if (!temporary_name(target, seed + static_cast<std::uint64_t>(attempt), name,
                            sizeof name)) {
            return false;
        }
        if (::linkat(AT_FDCWD, from, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// --- the named replacement -------------------------------------------------------

// Creates and locks a file of a fresh temporary name beside target, with
// the ending signals blocked throughout: a signal ends the run only once the
// handler knows the file. Returns the descriptor, or -1.
int create_named(const char* target, PathBuffer& name) noexcept {
    const sigset_t ending = ending_signals();
    const std::uint64_t seed = name_seed();
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        if (!temporary_name(target, seed + static_cast<std::uint64_t>(attempt), name,
                            sizeof name)) {
            return -1;
        }
        sigset_t previous;
        ::sigprocmask(SIG_BLOCK, &ending, &previous);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int error = errno;
            ::sigprocmask(SIG_SETMASK, &previous, nullptr);
            if (error == EEXIST) continue;
            return -1;
        }
        std::memcpy(named_replacement, name, sizeof named_replacement);
        named_replacement_set = 1;
        install_handlers();
        reached(Moment::replacement_opened);
        lock_for_life(fd);
        // A cleaning run may have taken the new file for an abandoned one in
        // the moment before the lock: then its name is gone (or names
        // another run's file), and this run starts over with another.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0 || held.st_nlink == 0 || ::stat(name, &named) != 0 ||
            !same_file(held, named)) {
            named_replacement_set = 0;
            ::close(fd);
            ::sigprocmask(SIG_SETMASK, &previous, nullptr);
            continue;
        }
        reached(Moment::replacement_created);
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return fd;
    }
    return -1;
}

// --- what the new catalogue keeps of the old one -----------------------------------

#ifdef __linux__
// The extended attribute that holds a file's access ACL (app/posix_acl.hpp).
constexpr char ACCESS_ACL[] = "system.posix_acl_access";
constexpr std::string_view SYSTEM_ATTRIBUTE = "system.";

// Room for the old target's extended attributes: the most Linux allows for
// a file's list of names and for one value. Static, so that the commit
// allocates nothing and needs little stack.
constexpr std::size_t ATTRIBUTE_ROOM = 64 * 1024;
char attribute_names[ATTRIBUTE_ROOM];
unsigned char attribute_value[ATTRIBUTE_ROOM];
unsigned char old_acl[ATTRIBUTE_ROOM];
#endif

// What the new file takes from the old target, read once.
struct OldTarget {
    struct stat info {};
    // Its access ACL, in old_acl: its size, or -1 without one.
    long acl_size = -1;
    // Known to have no ACL on a file system that keeps them.
    bool without_acl = false;
};

// The old target, when it is a regular file (or a symbolic link to one).
bool read_old_target(const char* target, OldTarget& old) noexcept {
    if (::stat(target, &old.info) != 0 || !S_ISREG(old.info.st_mode)) return false;
#ifdef __linux__
    const ssize_t size = ::getxattr(target, ACCESS_ACL, old_acl, sizeof old_acl);
    old.acl_size = size >= 0 ? static_cast<long>(size) : -1;
    old.without_acl = size < 0 && errno == ENODATA;
#endif
    return true;
}

// How the new file stands to the old target once its owner has been set.
struct Kept {
    bool changed = false;  // anything set (which a sync of the data alone does not cover)
    bool owner = false;    // the new file's owner is the old one's
    bool group = false;    // and its group
};

// The old target's permission bits, and its owner and group where this
// process may set them; where the group stays another, the group gets the
// others' bits, so that no group gains access it did not have. Under an ACL
// a file's group bits are its mask, which may grant named users and groups
// more than the owning group has: the bits set here give the group what the
// ACL grants the owning group, so that they stand on their own where the ACL
// cannot be copied (keep_attributes).
Kept keep_permissions(int fd, const OldTarget& old) noexcept {
    Kept kept;
    struct stat now {};
    if (::fstat(fd, &now) != 0) return kept;
    const struct stat& before = old.info;
    if (now.st_uid != before.st_uid || now.st_gid != before.st_gid) {
        kept.changed = ::fchown(fd, before.st_uid, before.st_gid) == 0 ||
                       (now.st_gid != before.st_gid &&
                        ::fchown(fd, static_cast<uid_t>(-1), before.st_gid) == 0);
        if (::fstat(fd, &now) != 0) return kept;
    }
    kept.owner = now.st_uid == before.st_uid;
    kept.group = now.st_gid == before.st_gid;
    mode_t mode = before.st_mode & 0777;
    if (old.acl_size >= 0) {
        const int group = owning_group_permissions(
            std::span(old_acl, static_cast<std::size_t>(old.acl_size)));
        if (group >= 0) {
            mode = static_cast<mode_t>((mode & 0707) | (static_cast<mode_t>(group) << 3));
        }
    }
    if (!kept.group) mode = static_cast<mode_t>((mode & 0707) | ((mode & 07) << 3));
    if ((now.st_mode & 0777) != mode && ::fchmod(fd, mode) == 0) kept.changed = true;
    return kept;
}

// The old target's extended attributes, its ACL among them, handed to the
// new file; best effort, like the permissions (a file system without them
// refuses). The ACL names the owning group by its role: where the group is
// another, that entry gets the others' permissions. The system's other
// attributes ("system.*": the ACLs of network file systems, say) do the
// same and cannot be adjusted here: they go only where owner and group are
// the old ones. A new file that took an ACL from its directory's default
// loses it where the old target had none, so that nobody gains access
// through it. Returns whether anything was set.
bool keep_attributes(int fd, const char* target, const OldTarget& old, const Kept& kept) noexcept {
#ifdef __linux__
    bool changed = false;
    if (old.acl_size >= 0) {
        const std::span acl(old_acl, static_cast<std::size_t>(old.acl_size));
        if ((kept.group || give_owning_group_others_permissions(acl)) &&
            ::fsetxattr(fd, ACCESS_ACL, acl.data(), acl.size(), 0) == 0) {
            changed = true;
        }
    } else if (old.without_acl && ::fgetxattr(fd, ACCESS_ACL, nullptr, 0) >= 0 &&
               ::fremovexattr(fd, ACCESS_ACL) == 0) {
        changed = true;  // asked first: removing an ACL the file lacks can succeed
    }
    const ssize_t listed = ::listxattr(target, attribute_names, sizeof attribute_names);
    if (listed <= 0 || attribute_names[listed - 1] != '\0') return changed;
    for (const char* name = attribute_names; name < attribute_names + listed;
         name += std::strlen(name) + 1) {
        if (std::strcmp(name, ACCESS_ACL) == 0 ||
            (std::string_view(name).starts_with(SYSTEM_ATTRIBUTE) && !(kept.owner && kept.group))) {
            continue;
        }
        const ssize_t size = ::getxattr(target, name, attribute_value, sizeof attribute_value);
        if (size >= 0 &&
            ::fsetxattr(fd, name, attribute_value, static_cast<std::size_t>(size), 0) == 0) {
            changed = true;
        }
    }
    return changed;
#else
    (void)fd;
    (void)target;
    (void)old;
    (void)kept;
    return false;
#endif
}

}  // namespace

void prepare_process() noexcept {
    for (const int signal_number : IGNORED_SIGNALS) std::signal(signal_number, SIG_IGN);
}

unsigned usable_processors() noexcept {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&allowed));
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1u;
}

#ifdef __linux__
// The futex itself: the standard library's wait spins and yields the
// processor a dozen times before it sleeps, which costs more than it saves
// where the wait is for work to come.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
    ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}

void wake_waiters(std::atomic<std::uint32_t>& word) noexcept {
    ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#else
void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
    word.wait(value, std::memory_order_acquire);
}

void wake_waiters(std::atomic<std::uint32_t>& word) noexcept { word.notify_all(); }
#endif

void keep_interruptions_off_this_thread() noexcept {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// --- reading ------------------------------------------------------------------

FileHandle open_for_reading(const char* path) noexcept {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd >= 0 ? FileHandle{fd} : NO_FILE;
}

long long read_fully(FileHandle file, char* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor(file), data + done, size - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

void close_file(FileHandle file) noexcept {
    if (file != NO_FILE) ::close(descriptor(file));
}

bool entry_exists(const char* path) noexcept {
    struct stat info{};
    return ::lstat(path, &info) == 0 || errno != ENOENT;
}

namespace {

FileStamp stamp_from(const struct stat& info) noexcept {
    FileStamp stamp;
    if (!S_ISREG(info.st_mode)) return stamp;
    stamp.regular = true;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                     static_cast<long long>(info.st_mtim.tv_nsec);
    stamp.changed = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL +
                    static_cast<long long>(info.st_ctim.tv_nsec);
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.identity = static_cast<std::uint64_t>(info.st_ino);
    return stamp;
}

}  // namespace

FileStamp stamp_of(FileHandle file) noexcept {
    struct stat info {};
    if (::fstat(descriptor(file), &info) != 0) return {};
    return stamp_from(info);
}

FileStamp stamp_of_path(const char* path) noexcept {
    struct stat info {};
    if (::stat(path, &info) != 0) return {};
    return stamp_from(info);
}

// --- writing through a replacement ----------------------------------------------

bool create_replacement(const char* target, Replacement& replacement) noexcept {
    PathBuffer directory_path;
    if (!directory_of(target, directory_path)) return false;
    const int directory = ::open(directory_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may be written but not read cannot be synced; the
    // rename then reaches the disk when the system writes it on its own.
    if (directory < 0 && errno != EACCES) return false;
    replacement.directory = directory >= 0 ? FileHandle{directory} : NO_FILE;

    const int anonymous = create_anonymous(directory, directory_path);
    if (anonymous >= 0) {
        lock_for_life(anonymous);
        replacement.file = anonymous;
        reached(Moment::replacement_created);
        return true;
    }
    const int fd = create_named(target, replacement.path);
    if (fd < 0) {
        replacement.path[0] = '\0';
        discard_replacement(replacement);
        return false;
    }
    replacement.file = fd;
    return true;
}

bool write_replacement(Replacement& replacement, const char* data, std::size_t size) noexcept {
    const int fd = descriptor(replacement.file);
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
        replacement.written += static_cast<std::uint64_t>(done);
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Starts the write-back without waiting for it; fdatasync at the commit
    // waits for what is still on its way. A failure here only loses the
    // head start.
    if (replacement.written - replacement.write_back_started >= WRITE_BACK_STEP) {
        ::sync_file_range(fd, static_cast<off_t>(replacement.write_back_started),
                          static_cast<off_t>(replacement.written - replacement.write_back_started),
                          SYNC_FILE_RANGE_WRITE);
        replacement.write_back_started = replacement.written;
    }
#endif
    reached(Moment::data_written);
    return true;
}

bool commit_replacement(Replacement& replacement, const char* target) noexcept {
    if (replacement.file == NO_FILE) return false;
    const int fd = descriptor(replacement.file);
    const bool anonymous = replacement.path[0] == '\0';
    bool permissions_changed = false;
    OldTarget old;
    if (read_old_target(target, old)) {
        const Kept kept = keep_permissions(fd, old);
        permissions_changed = keep_attributes(fd, target, old, kept) || kept.changed;
    }
    // The data on the disk before the file can take the target's place:
    // otherwise a power cut soon after the rename can leave an empty file.
    // Permissions set here go with it, so that a private catalogue is never
    // found on the disk with a newly created file's.
    if ((permissions_changed ? ::fsync(fd) : ::fdatasync(fd)) != 0) return false;

    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    reached(Moment::commit_begins);

    // The file the rename is to replace, which the clean-up leaves alone.
    struct stat replaced {};
    if (::lstat(target, &replaced) == 0) replacement.replaced = stamp_from(replaced);
    // Only SIGKILL can end the process from here to the rename; for a file
    // without a name it would leave the name given here, which a later run
    // removes (remove_abandoned_replacements).
    PathBuffer link_name;
    const char* name = replacement.path;
    bool done = true;
    if (anonymous) {
        done = link_under_fresh_name(fd, target, link_name);
        name = link_name;
        if (done) reached(Moment::replacement_named);
    }
    if (done) {
        done = ::rename(name, target) == 0;
        if (!done && anonymous) ::unlink(link_name);
    }
    if (!done) {
        // A signal that came during the commit ends the run now, with the
        // target as it was (the handler removes a named replacement).
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    named_replacement_set = 0;
    replacement.path[0] = '\0';
    // Closed only now, so that nothing but the rename stands between naming
    // the file and putting it in place. The data is on the disk: a failure to
    // close cannot lose any of it.
    ::close(fd);
    replacement.file = NO_FILE;
    mask_before_commit = previous;
    holding_signals = true;
    // The new name on the disk. A file system that cannot sync a directory
    // reports it; the rename is done either way, so the run has succeeded.
    if (replacement.directory != NO_FILE) {
        ::fsync(descriptor(replacement.directory));
        ::close(descriptor(replacement.directory));
        replacement.directory = NO_FILE;
    }
    reached(Moment::commit_ends);
    return true;
}

void remove_abandoned_replacements(const char* target, const FileStamp& replaced) noexcept {
    PathBuffer directory_path;
    if (!directory_of(target, directory_path)) return;
    DIR* directory = ::opendir(directory_path);
    if (directory == nullptr) return;
    const int directory_fd = ::dirfd(directory);
    const char* target_name = base_name(target);
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        if (!is_temporary_name(name, target_name)) continue;
        const int fd =
            ::openat(directory_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // A file of another name too is the user's (and so is the file just
        // replaced, which had the target's name as well until a moment ago).
        // A live run holds its file's lock from creation on; one that cannot
        // be taken at once is in use, or the file system has no locks. Once
        // it is held, the name must still name the file: another cleaning run
        // may have removed it, and a new run taken the name, in between.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == user &&
            held.st_nlink == 1 && !same_file(stamp_from(held), replaced) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(directory_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            same_file(held, named)) {
            ::unlinkat(directory_fd, name, 0);
        }
        ::close(fd);
    }
    ::closedir(directory);
}

void release_interruptions() noexcept {
    if (!holding_signals) return;
    holding_signals = false;
    // A pending signal whose action is set to ignore is dropped.
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (sigismember(&pending, signal_number) != 1) continue;
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction previous{};
        if (::sigaction(signal_number, &ignore, &previous) == 0) {
            ::sigaction(signal_number, &previous, nullptr);
        }
    }
    ::sigprocmask(SIG_SETMASK, &mask_before_commit, nullptr);
}

void discard_replacement(Replacement& replacement) noexcept {
    close_file(replacement.file);
    replacement.file = NO_FILE;
    close_file(replacement.directory);
    replacement.directory = NO_FILE;
    if (replacement.path[0] != '\0') {
        ::unlink(replacement.path);
        named_replacement_set = 0;
        replacement.path[0] = '\0';
    }
}

}  // namespace elkard::platform

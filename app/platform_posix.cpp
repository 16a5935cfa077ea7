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
// The commit is one step for signals: every signal is blocked from its
// start, and after a successful commit they stay blocked for the little
// that is left of the run (the summary), so that a signal in that time does
// not turn a complete run into a failed one.
#include "app/platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/platform_moments.hpp"

namespace elkard::platform {
namespace {

int descriptor(FileHandle file) noexcept { return static_cast<int>(file); }

// Bytes written between two hand-overs of the new data to the disk: enough
// for the disk to write efficiently, few enough that the commit waits for
// little.
constexpr std::uint64_t WRITE_BACK_STEP = 4u << 20;

// --- removing a named replacement when a signal ends the run ----------------

// The signals whose default action ends the process (those the process
// ignores when a handler would be installed stay ignored). The real-time
// signals are added at run time.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,   SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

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
char named_replacement[4096];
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

std::string directory_of(const char* target) {
    const std::string path(target);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts six characters at the end of name. Uniqueness comes from the system
// refusing an existing name and retrying; the mixing only makes collisions
// rare.
void set_name_suffix(std::string& name, std::uint64_t seed) noexcept {
    std::uint64_t bits = seed + 0x9E3779B97F4A7C15u;  // splitmix64
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t LETTERS = sizeof ALPHABET - 1;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        name[i] = ALPHABET[bits % LETTERS];
        bits /= LETTERS;
    }
}

std::uint64_t name_seed() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
}

// --- the anonymous replacement -------------------------------------------------

// The /proc path through which an anonymous file can be given a name.
std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An anonymous file in the directory (open as directory, or -1 and named
// by path), or -1 where the system cannot make one or could not name it
// later.
int create_anonymous(int directory, const std::string& path) {
#ifdef O_TMPFILE
    constexpr int FLAGS = O_TMPFILE | O_WRONLY | O_CLOEXEC;
    const int fd = directory >= 0 ? ::openat(directory, ".", FLAGS, 0666)
                                  : ::open(path.c_str(), FLAGS, 0666);
    if (fd < 0) return -1;
    if (::access(proc_path(fd).c_str(), F_OK) != 0) {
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
bool link_under_fresh_name(int fd, const char* target, std::string& name) {
    const std::string from = proc_path(fd);
    name = std::string(target) + ".XXXXXX";
    const std::uint64_t seed = name_seed();
    constexpr int ATTEMPTS = 100;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        set_name_suffix(name, seed + static_cast<std::uint64_t>(attempt));
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

mode_t creation_mode() noexcept {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void prepare_process() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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

FileStamp stamp_of(FileHandle file) noexcept {
    struct stat info{};
    FileStamp stamp;
    if (::fstat(descriptor(file), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.regular = true;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.modified = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                     static_cast<long long>(info.st_mtim.tv_nsec);
    return stamp;
}

// --- writing through a replacement ----------------------------------------------

bool create_replacement(const char* target, Replacement& replacement) {
    const std::string directory_path = directory_of(target);
    const int directory = ::open(directory_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may be written but not read cannot be synced; the
    // rename then reaches the disk when the system writes it on its own.
    if (directory < 0 && errno != EACCES) return false;
    replacement.directory = directory >= 0 ? FileHandle{directory} : NO_FILE;

    const int anonymous = create_anonymous(directory, directory_path);
    if (anonymous >= 0) {
        replacement.file = anonymous;
        reached(Moment::replacement_created);
        return true;
    }

    std::string name = std::string(target) + ".XXXXXX";
    if (name.size() >= sizeof named_replacement) {
        discard_replacement(replacement);
        return false;
    }
    const sigset_t ending = ending_signals();
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
        name.copy(named_replacement, name.size());
        named_replacement[name.size()] = '\0';
        named_replacement_set = 1;
        replacement.file = fd;
        replacement.path = std::move(name);
        reached(Moment::replacement_created);
        install_handlers();
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) discard_replacement(replacement);
    return fd >= 0;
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
    if (replacement.written - replacement.flushed >= WRITE_BACK_STEP) {
        ::sync_file_range(fd, static_cast<off_t>(replacement.flushed),
                          static_cast<off_t>(replacement.written - replacement.flushed),
                          SYNC_FILE_RANGE_WRITE);
        replacement.flushed = replacement.written;
    }
#endif
    reached(Moment::data_written);
    return true;
}

bool commit_replacement(Replacement& replacement, const char* target) noexcept {
    if (replacement.file == NO_FILE) return false;
    const int fd = descriptor(replacement.file);
    const bool anonymous = replacement.path.empty();
    // mkstemp made the named file private to its owner.
    if (!anonymous && ::fchmod(fd, creation_mode()) != 0) return false;
    // The data on the disk before the file can take the target's place:
    // otherwise a power cut soon after the rename can leave an empty file.
    if (::fdatasync(fd) != 0) return false;

    sigset_t all;
    sigfillset(&all);
    sigset_t previous;
    ::sigprocmask(SIG_BLOCK, &all, &previous);
    reached(Moment::commit_begins);

    std::string name;
    bool done = false;
    try {
        name = replacement.path;
        done = !anonymous || link_under_fresh_name(fd, target, name);
    } catch (const std::bad_alloc&) {
        done = false;  // the new file goes unnamed with the process
    }
    if (done) {
        done = ::close(fd) == 0;
        replacement.file = NO_FILE;
        if (done) done = std::rename(name.c_str(), target) == 0;
        if (!done && anonymous) ::unlink(name.c_str());
    }
    if (!done) {
        // A signal that came during the commit ends the run now, with the
        // target as it was (the handler removes a named replacement).
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        return false;
    }
    named_replacement_set = 0;
    replacement.path.clear();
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
    if (!replacement.path.empty()) {
        ::unlink(replacement.path.c_str());
        named_replacement_set = 0;
        replacement.path.clear();
    }
}

}  // namespace elkard::platform

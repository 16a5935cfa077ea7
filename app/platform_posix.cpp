// The operating-system calls of the tool on POSIX systems.
#include "app/platform.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace elkard::platform {
namespace {

int descriptor(FileHandle file) noexcept { return static_cast<int>(file); }

// --- removing the pending file when the run is interrupted ------------------

// The pending file, for the signal handler: a run interrupted by the user
// (Ctrl-C, kill, a closed terminal) must not leave it behind. At most one
// file is pending at a time.
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
char pending_name[4096];
volatile std::sig_atomic_t pending_set = 0;

extern "C" void remove_pending_and_exit(int signal_number) {
    if (pending_set != 0) ::unlink(pending_name);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_pending(const std::string& path) noexcept {
    if (path.size() >= sizeof pending_name) return;
    path.copy(pending_name, path.size());
    pending_name[path.size()] = '\0';
    pending_set = 1;
    for (const int signal_number : CLEANUP_SIGNALS) {
        struct sigaction action{};
        action.sa_handler = remove_pending_and_exit;
        sigemptyset(&action.sa_mask);
        for (const int blocked : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, blocked);
        struct sigaction previous{};
        ::sigaction(signal_number, &action, &previous);
        // A signal the caller chose to ignore (nohup, say) stays ignored.
        if (previous.sa_handler == SIG_IGN) ::sigaction(signal_number, &previous, nullptr);
    }
}

void unwatch_pending() noexcept { pending_set = 0; }

mode_t creation_mode() noexcept {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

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

// --- writing through a pending file -----------------------------------------

bool create_pending(const char* target, PendingFile& pending) {
    std::string name = std::string(target) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    pending.file = fd;
    pending.path = std::move(name);
    watch_pending(pending.path);
    return true;
}

bool write_fully(FileHandle file, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t done = ::write(descriptor(file), data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool commit_pending(PendingFile& pending, const char* target) noexcept {
    if (pending.file == NO_FILE) return false;
    const bool permitted = ::fchmod(descriptor(pending.file), creation_mode()) == 0;
    const bool closed = ::close(descriptor(pending.file)) == 0;
    pending.file = NO_FILE;
    if (!permitted || !closed || std::rename(pending.path.c_str(), target) != 0) return false;
    unwatch_pending();
    pending.path.clear();
    return true;
}

void discard_pending(PendingFile& pending) noexcept {
    close_file(pending.file);
    pending.file = NO_FILE;
    if (!pending.path.empty()) {
        ::unlink(pending.path.c_str());
        unwatch_pending();
        pending.path.clear();
    }
}

}  // namespace elkard::platform

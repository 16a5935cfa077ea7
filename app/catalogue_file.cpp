#include "app/catalogue_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace elkard {
namespace {

// About a megabyte of whole lines per write.
constexpr std::size_t BUFFER_SIZE = 7654 * LINE_WITH_END_LENGTH;

bool write_fully(int fd, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// The temporary file of the catalogue being written, for the signal handler:
// a run interrupted by the user (Ctrl-C, kill, a closed terminal) must not
// leave it behind. At most one catalogue is written at a time.
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
char pending_temporary[4096];
volatile std::sig_atomic_t pending_set = 0;

extern "C" void remove_temporary_and_exit(int signal_number) {
    if (pending_set != 0) ::unlink(pending_temporary);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_temporary(const std::string& path) noexcept {
    if (path.size() >= sizeof pending_temporary) return;
    path.copy(pending_temporary, path.size());
    pending_temporary[path.size()] = '\0';
    pending_set = 1;
    for (const int signal_number : CLEANUP_SIGNALS) {
        struct sigaction action{};
        action.sa_handler = remove_temporary_and_exit;
        sigemptyset(&action.sa_mask);
        for (const int blocked : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, blocked);
        struct sigaction previous{};
        ::sigaction(signal_number, &action, &previous);
        if (previous.sa_handler == SIG_IGN) ::sigaction(signal_number, &previous, nullptr);
    }
}

void unwatch_temporary() noexcept { pending_set = 0; }

mode_t creation_mode() noexcept {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

CatalogueFile::CatalogueFile() : buffer_(new char[BUFFER_SIZE]) {}

CatalogueFile::~CatalogueFile() { discard(); }

bool CatalogueFile::create(const char* path) {
    path_ = path;
    std::string name = path_ + ".XXXXXX";
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return false;
    temporary_ = std::move(name);
    watch_temporary(temporary_);
    return true;
}

bool CatalogueFile::write_line(const CatalogueLine& line) noexcept {
    if (failed_) return false;
    if (BUFFER_SIZE - used_ < LINE_WITH_END_LENGTH && !flush()) return false;
    char* out = buffer_.get() + used_;
    std::memcpy(out, line.data(), LINE_LENGTH);
    std::memcpy(out + LINE_LENGTH, LINE_END, LINE_END_LENGTH);
    used_ += LINE_WITH_END_LENGTH;
    return true;
}

bool CatalogueFile::flush() noexcept {
    if (!write_fully(fd_, buffer_.get(), used_)) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool CatalogueFile::commit() noexcept {
    if (fd_ < 0 || failed_ || !flush()) return false;
    const bool permitted = ::fchmod(fd_, creation_mode()) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!permitted || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        failed_ = true;
        return false;
    }
    unwatch_temporary();
    temporary_.clear();
    return true;
}

void CatalogueFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        unwatch_temporary();
    }
    temporary_.clear();
}

}  // namespace elkard

#include "app/catalogue_file.hpp"

#include <cerrno>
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
    temporary_.clear();
    return true;
}

void CatalogueFile::discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace elkard

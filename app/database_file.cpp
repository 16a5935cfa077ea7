#include "app/database_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace elkard {
namespace {

// Reads until size bytes have arrived or the file ends. Returns the number of
// bytes delivered, or -1 on a read error.
long long read_fully(int fd, char* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

}  // namespace

std::size_t detect_record_length(std::span<const char> head) noexcept {
    const std::size_t end = RECORD_TEXT_LENGTH;  // offset of the first line end
    if (head.size() < RECORD_LENGTH_LF) return 0;
    if (head[end] == '\n') return RECORD_LENGTH_LF;
    if (head[end] == '\r' && head.size() >= RECORD_LENGTH_CRLF && head[end + 1] == '\n') {
        return RECORD_LENGTH_CRLF;
    }
    return 0;
}

RecordReader::RecordReader(std::size_t block_size)
    : block_size_(block_size < MAX_RECORD_LENGTH ? MAX_RECORD_LENGTH : block_size),
      buffer_(new char[block_size_]) {}

RecordReader::~RecordReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordReader::open(const char* path) noexcept {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

bool RecordReader::start() noexcept { return refill(); }

bool RecordReader::refill() noexcept {
    const std::size_t kept = end_ - begin_;
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    const std::size_t wanted = block_size_ - kept;
    const long long got = read_fully(fd_, buffer_.get() + kept, wanted);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    at_end_ = static_cast<std::size_t>(got) < wanted;
    return true;
}

std::span<const char> RecordReader::next(std::size_t record_length,
                                         std::size_t min_length) noexcept {
    if (end_ - begin_ < record_length && !at_end_ && !failed_) refill();
    const std::size_t available = end_ - begin_;
    if (failed_) return {};
    std::size_t length = record_length;
    if (available < record_length) {
        if (available < min_length) return {};
        length = available;
    }
    const std::span<const char> record(buffer_.get() + begin_, length);
    begin_ += length;
    return record;
}

}  // namespace elkard

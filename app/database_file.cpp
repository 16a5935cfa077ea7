#include "app/database_file.hpp"

#include <cstring>

#include "app/catalogue_format.hpp"

namespace elkard {

std::size_t detect_record_length(std::span<const char> head) noexcept {
    const std::size_t end = RECORD_TEXT_LENGTH;  // offset of the first line end
    if (head.size() < MIN_RECORD_READ) return 0;
    if (head.size() <= end) return RECORD_LENGTH_LF;  // the whole file, no line end
    if (head[end] == '\n') return RECORD_LENGTH_LF;
    if (head[end] != '\r') return 0;
    if (head.size() == RECORD_LENGTH_LF) return RECORD_LENGTH_CRLF;  // the whole file, CR only
    return head[end + 1] == '\n' ? RECORD_LENGTH_CRLF : 0;
}

RecordReader::RecordReader(std::size_t block_size)
    : block_size_(block_size < MAX_RECORD_LENGTH ? MAX_RECORD_LENGTH : block_size),
      buffer_(new char[block_size_]) {}

RecordReader::~RecordReader() { platform::close_file(file_); }

bool RecordReader::open(const char* path) noexcept {
    file_ = platform::open_for_reading(path);
    if (file_ == platform::NO_FILE) return false;
    opened_ = platform::stamp_of(file_);
    return true;
}

bool RecordReader::unchanged() const noexcept {
    if (!opened_.regular) return true;
    const platform::FileStamp now = platform::stamp_of(file_);
    return now.regular && now.size == opened_.size && now.modified == opened_.modified;
}

bool RecordReader::start() noexcept { return refill(); }

bool RecordReader::refill() noexcept {
    const std::size_t kept = end_ - begin_;
    std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    const std::size_t wanted = block_size_ - kept;
    const long long got = platform::read_fully(file_, buffer_.get() + kept, wanted);
    if (got < 0) {
        failed_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    delivered_ += got;
    at_end_ = static_cast<std::size_t>(got) < wanted;
    // Cut short while it was being read (truncated, or replaced in place by
    // a copy still being written).
    if (at_end_ && opened_.regular && delivered_ < opened_.size) {
        failed_ = true;
        return false;
    }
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

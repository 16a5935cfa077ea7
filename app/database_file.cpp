#include "app/database_file.hpp"

#include <cstring>
#include <string_view>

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

RecordReader::RecordReader(std::size_t block_size) noexcept
    : block_size_(block_size < MAX_RECORD_LENGTH ? MAX_RECORD_LENGTH : block_size),
      buffer_(allocate_bytes(block_size_)) {}

RecordReader::~RecordReader() { platform::close_file(file_); }

bool RecordReader::open(const char* path) noexcept {
    file_ = platform::open_for_reading(path);
    if (file_ == platform::NO_FILE) return false;
    path_ = path;
    opened_ = platform::stamp_of(file_);
    return true;
}

bool RecordReader::unchanged() const noexcept {
    if (!opened_.regular) return true;
    const platform::FileStamp now = platform::stamp_of(file_);
    const platform::FileStamp named = platform::stamp_of_path(path_);
    return now.regular && now.size == opened_.size && now.modified == opened_.modified &&
           now.changed == opened_.changed && named.regular && named.device == opened_.device &&
           named.identity == opened_.identity;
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
        stop();
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    delivered_ += got;
    at_end_ = static_cast<std::size_t>(got) < wanted;
    // Cut short while it was being read (truncated, or replaced in place by
    // a copy still being written).
    if (at_end_ && opened_.regular && delivered_ < opened_.size) {
        failed_ = true;
        stop();
        return false;
    }
    return true;
}

void RecordReader::stop() noexcept {
    begin_ = end_;
    at_end_ = true;
}

std::size_t RecordReader::record_extent(std::size_t record_length) const noexcept {
    const std::size_t available = end_ - begin_;
    const std::size_t text = RECORD_TEXT_LENGTH;
    if (available < MIN_RECORD_READ) return 0;
    if (available < text) return at_end_ ? available : 0;
    // How much of the line end is in its place: LF, or CR and LF.
    const char* record = buffer_.get() + begin_;
    const std::string_view line_end = record_length == RECORD_LENGTH_LF ? "\n" : "\r\n";
    std::size_t matched = 0;
    while (matched < line_end.size() && text + matched < available &&
           record[text + matched] == line_end[matched]) {
        ++matched;
    }
    if (matched == line_end.size()) return record_length;
    // The file ends inside the line end, or an end mark cuts it short.
    if (text + matched == available && at_end_) return available;
    if (text + matched < available && record[text + matched] == '\x1A') return text + matched;
    return 0;
}

// Reads on to the end of the file; true when every byte from begin_ on is
// filler.
bool RecordReader::rest_is_filler() noexcept {
    for (;;) {
        const char* bytes = buffer_.get();
        for (std::size_t i = begin_; i < end_; ++i) {
            if (!is_filler(bytes[i])) return false;
        }
        begin_ = end_;
        if (at_end_ || !refill()) return true;  // a failed read shows in failed()
    }
}

std::span<const char> RecordReader::next(std::size_t record_length) noexcept {
    if (end_ - begin_ < record_length && !at_end_) refill();
    const char* record = buffer_.get() + begin_;
    // The usual record, whole and with its line end in place: two bytes to
    // look at.
    if (end_ - begin_ >= record_length && record[record_length - 1] == '\n' &&
        (record_length == RECORD_LENGTH_LF || record[RECORD_TEXT_LENGTH] == '\r')) {
        begin_ += record_length;
        ++records_;
        return {record, record_length};
    }
    return other_record(record_length);
}

std::span<const char> RecordReader::other_record(std::size_t record_length) noexcept {
    if (begin_ == end_) return {};
    const std::size_t length = record_extent(record_length);
    if (length == 0) {
        if (!rest_is_filler() && !failed_) damaged_record_ = records_ + 1;
        stop();
        return {};
    }
    const std::span<const char> record(buffer_.get() + begin_, length);
    begin_ += length;
    ++records_;
    return record;
}

}  // namespace elkard

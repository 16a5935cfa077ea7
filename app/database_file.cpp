#include "app/database_file.hpp"

#include <cstring>
#include <utility>

#include "app/catalogue_format.hpp"

namespace elkard {
namespace {

// What a whole record of filler is handed out as (note 4).
constexpr std::array<char, RECORD_TEXT_LENGTH> BLANK_RECORD = [] {
    std::array<char, RECORD_TEXT_LENGTH> record{};
    record.fill(' ');
    return record;
}();

// The record length the first record's line end gives.
std::size_t record_length_of(std::span<const char> head) noexcept {
    const bool crlf = head.size() >= RECORD_LENGTH_CRLF && head[RECORD_TEXT_LENGTH] == '\r' &&
                      head[RECORD_TEXT_LENGTH + 1] == '\n';
    return crlf ? RECORD_LENGTH_CRLF : RECORD_LENGTH_LF;
}

// Reads bytes as filler (note 3).
//   open_blanks: whether blanks read so far still wait for their line end;
//                carried from one piece of the filler to the next.
//   returns: false at the first byte that cannot be filler where it stands.
bool read_as_filler(std::span<const char> bytes, bool& open_blanks) noexcept {
    for (const char c : bytes) {
        switch (c) {
            case ' ':
                open_blanks = true;
                break;
            case '\n':
            case '\r':
                open_blanks = false;
                break;
            case '\x1A':
                if (open_blanks) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// Whether a whole record, which ends in its line end, holds only filler.
bool only_filler(std::span<const char> record) noexcept {
    bool open_blanks = false;
    return read_as_filler(record, open_blanks);
}

// Whether 267 characters can be a last record (notes 2 and 4): no line end
// and no NUL among them (a file preallocated and then cut short), and not
// only blanks and Ctrl-Z.
bool last_record_text(const char* text) noexcept {
    bool data = false;
    for (std::size_t i = 0; i < RECORD_TEXT_LENGTH; ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r' || c == '\0') return false;
        if (c != ' ' && c != '\x1A') data = true;
    }
    return data;
}

}  // namespace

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
           now.changed == opened_.changed && platform::same_file(named, opened_);
}

std::size_t RecordReader::start() noexcept {
    if (!refill()) return 0;
    const std::size_t record_length = record_length_of({buffer_.get(), end_});
    if (judge(record_length)) return record_length;
    damaged_record_ = 0;  // the first record's damage has the caller's own message
    return 0;
}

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
    usual_end_ = end_;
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
    usual_end_ = end_;
    at_end_ = true;
}

bool RecordReader::rest_is_filler() noexcept {
    bool open_blanks = false;
    for (;;) {
        if (!read_as_filler({buffer_.get() + begin_, end_ - begin_}, open_blanks)) return false;
        begin_ = end_;
        if (at_end_) return !open_blanks;
        if (!refill()) return false;
    }
}

bool RecordReader::judge(std::size_t record_length) noexcept {
    long long blanks = 0;  // whole records of filler passed over
    for (;;) {
        if (end_ - begin_ < record_length && !at_end_ && !refill()) return false;
        const char* block = buffer_.get() + begin_;
        if (end_ - begin_ >= record_length && line_end_in_place(block, record_length)) {
            if (!only_filler({block, record_length})) break;  // a record, whatever follows
            begin_ += record_length;
            ++blanks;
            continue;
        }
        // No whole record here: the last record, the end, or damage.
        if (end_ - begin_ >= RECORD_TEXT_LENGTH && last_record_text(block)) {
            std::memcpy(last_record_bytes_.data(), block, RECORD_TEXT_LENGTH);
            begin_ += RECORD_TEXT_LENGTH;
            if (rest_is_filler()) {
                last_record_waiting_ = true;
                break;
            }
        } else if (rest_is_filler()) {
            stop();  // the end: the records of filler passed over were none
            return false;
        }
        stop();
        if (failed_) return false;
        if (blanks == 0) {
            damaged_record_ = records_ + 1;
            return false;
        }
        // The records of blanks are records (data follows them); the damage
        // is for the record after them, if it is asked for.
        damage_behind_blanks_ = records_ + blanks + 1;
        break;
    }
    blank_records_ = blanks;
    if (blanks > 0 || last_record_waiting_) usual_end_ = begin_;
    return true;
}

std::span<const char> RecordReader::other_record(std::size_t record_length) noexcept {
    if (blank_records_ == 0 && !last_record_waiting_) {
        if (damage_behind_blanks_ != 0) {
            damaged_record_ = std::exchange(damage_behind_blanks_, 0);
            return {};
        }
        if (!judge(record_length)) return {};
    }
    ++records_;
    if (blank_records_ > 0) {
        if (--blank_records_ == 0) usual_end_ = end_;
        return BLANK_RECORD;
    }
    if (last_record_waiting_) {
        last_record_waiting_ = false;
        return last_record_bytes_;
    }
    const char* record = buffer_.get() + begin_;
    begin_ += record_length;
    return {record, record_length};
}

}  // namespace elkard

// Reading the orbit database: one sequential pass in large blocks, handed out
// record by record.
#pragma once

#include <cstddef>
#include <span>

#include "app/byte_buffer.hpp"
#include "app/catalogue_format.hpp"
#include "app/platform.hpp"

namespace elkard {

// The tool's read block: a whole number of records of either length, about a
// megabyte.
inline constexpr std::size_t READ_BLOCK_SIZE = 16 * RECORD_LENGTH_LF * RECORD_LENGTH_CRLF;

// Record length (268 for LF, 269 for CR LF line ends) from the first bytes of
// the database.
//   head: the bytes the first read delivered, from the start of the file: at
//         least MAX_RECORD_LENGTH of them, or the whole file when it is
//         shorter.
//   returns: the record length, or 0 when the first record ends in neither
//            line end.
// Notes:
//   1. Only delivered bytes are looked at.
//   2. A file that ends inside its first line end (266 or 267 bytes, or 268
//      ending in CR) is one record without its line end, which the reader
//      hands out as it does such a last record: the length returned is the
//      one that line end would have given (268 for none).
//   3. Fewer than MIN_RECORD_READ bytes (an empty file included), or a first
//      record followed by anything but a line end, gives 0.
std::size_t detect_record_length(std::span<const char> head) noexcept;

// Bytes that may follow the last record without being a record: blanks,
// line ends, NUL and Ctrl-Z (0x1A, the end-of-file mark of old text files),
// as a trailing empty line, padding or an editor's end mark leave them.
constexpr bool is_filler(char c) noexcept {
    return c == ' ' || c == '\n' || c == '\r' || c == '\0' || c == '\x1A';
}

// The database file, read front to back in blocks of block_size bytes and
// handed out record by record, each judged by where its line end lies.
//   block_size: bytes per read, READ_BLOCK_SIZE in the tool; tests give a
//               small size so that records straddle the blocks. A size below
//               MAX_RECORD_LENGTH is taken as MAX_RECORD_LENGTH.
// Notes:
//   1. Every record must end in the line end of the record length, at its
//      place: LF at offset 267, or CR and LF at 267 and 268. Only the end of
//      the file, or a Ctrl-Z (the end mark of old text files), may cut the
//      last record's line end short or leave it out; the file may even end
//      one byte before it (MIN_RECORD_READ).
//   2. Where no record starts by that rule, the rest of the file must be
//      filler (is_filler); otherwise the database is damaged at that record:
//      a byte lost or gained, lines of both kinds of line end, a download
//      cut short.
//   3. The buffer is allocated without exceptions: ready() tells whether it
//      could be had.
class RecordReader {
public:
    explicit RecordReader(std::size_t block_size = READ_BLOCK_SIZE) noexcept;
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Whether the read buffer could be allocated.
    [[nodiscard]] bool ready() const noexcept { return buffer_ != nullptr; }

    // Opens the file for reading and notes its stamp. Returns false when it
    // cannot be opened. path must outlive the reader.
    bool open(const char* path) noexcept;

    // Reads the first block. Returns false on a read error.
    bool start() noexcept;

    // The bytes read and not yet handed out (after start(): the file's first
    // bytes, as many as the first read delivered).
    [[nodiscard]] std::span<const char> pending() const noexcept {
        return {buffer_.get() + begin_, end_ - begin_};
    }

    // The next record of record_length bytes (RECORD_LENGTH_LF or
    // RECORD_LENGTH_CRLF), or a shorter last one. Returns an empty span when
    // the records are over, a read failed or the database is damaged.
    std::span<const char> next(std::size_t record_length) noexcept;

    // True once a read has failed for any reason but the end of the file,
    // or a regular file has ended before the size it had when it was opened.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // The number, counted from 1, of the record at which the database is
    // damaged (see note 2), or 0.
    [[nodiscard]] long long damaged_record() const noexcept { return damaged_record_; }

    // True when a regular file still has the size, modification and change
    // times it had when it was opened, and its name still names it; always
    // true for a pipe or FIFO, whose end is the writer's business.
    [[nodiscard]] bool unchanged() const noexcept;

private:
    bool refill() noexcept;
    // Hands out nothing more: the records are over, damaged or unreadable.
    void stop() noexcept;
    // next() for all but a whole record with its line end in place: the
    // last record, the end of the records, or damage.
    std::span<const char> other_record(std::size_t record_length) noexcept;
    // The bytes of the record at begin_, or 0 where none starts there.
    std::size_t record_extent(std::size_t record_length) const noexcept;
    bool rest_is_filler() noexcept;

    const char* path_ = nullptr;
    platform::FileHandle file_ = platform::NO_FILE;
    platform::FileStamp opened_;
    long long delivered_ = 0;  // bytes read from the file so far
    long long records_ = 0;    // records handed out so far
    long long damaged_record_ = 0;
    std::size_t block_size_;
    ByteBuffer buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace elkard

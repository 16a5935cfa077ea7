// Reading the orbit database: one sequential pass in large blocks, handed out
// record by record.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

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

// The database file, read front to back in blocks of block_size bytes.
//   block_size: bytes per read, READ_BLOCK_SIZE in the tool; tests give a
//               small size so that records straddle the blocks. A size below
//               MAX_RECORD_LENGTH is taken as MAX_RECORD_LENGTH.
class RecordReader {
public:
    explicit RecordReader(std::size_t block_size = READ_BLOCK_SIZE);
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // Opens the file for reading and notes its size and modification time.
    // Returns false when it cannot be opened.
    bool open(const char* path) noexcept;

    // Reads the first block. Returns false on a read error.
    bool start() noexcept;

    // The bytes read and not yet handed out (after start(): the file's first
    // bytes, as many as the first read delivered).
    [[nodiscard]] std::span<const char> pending() const noexcept {
        return {buffer_.get() + begin_, end_ - begin_};
    }

    // The next record of record_length bytes; at the end of the file a last
    // piece of at least min_length bytes (a record without its line end).
    // Returns an empty span when the records are over or a read failed.
    std::span<const char> next(std::size_t record_length, std::size_t min_length) noexcept;

    // True once a read has failed for any reason but the end of the file,
    // or a regular file has ended before the size it had when it was opened.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // True when a regular file still has the size and modification time it
    // had when it was opened; always true for a pipe or FIFO, whose end is
    // the writer's business.
    [[nodiscard]] bool unchanged() const noexcept;

private:
    bool refill() noexcept;

    platform::FileHandle file_ = platform::NO_FILE;
    platform::FileStamp opened_;
    long long delivered_ = 0;  // bytes read from the file so far
    std::size_t block_size_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace elkard

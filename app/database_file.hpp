// Reading the orbit database: one sequential pass in large blocks, handed out
// record by record.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/byte_buffer.hpp"
#include "app/catalogue_format.hpp"
#include "app/platform.hpp"

namespace elkard {

// The tool's read block: a whole number of records of either length, about a
// megabyte.
inline constexpr std::size_t READ_BLOCK_SIZE = 14 * RECORD_LENGTH_LF * RECORD_LENGTH_CRLF;

// The database file, read front to back in blocks of block_size bytes and
// handed out record by record.
//   block_size: bytes per read, READ_BLOCK_SIZE in the tool; tests give a
//               small size so that records straddle the blocks. A size below
//               MAX_RECORD_LENGTH is taken as MAX_RECORD_LENGTH.
// Notes:
//   1. A record is 267 characters followed by the database's line end: LF,
//      or CR LF, as the first record has it (record_length).
//   2. The last record may instead end in the other kind of line end, a lone
//      CR, a Ctrl-Z or nothing; its 267 characters hold no line end (CR or
//      LF) and no NUL.
//   3. After the last record come only filler: empty lines, lines of blanks
//      and Ctrl-Z bytes. Blanks that no line end follows (at the end of the
//      file or before a Ctrl-Z) are a record cut short; NUL is never filler.
//   4. What holds only filler up to the end of the file is the end, however
//      long: no record is made of filler. A whole record of filler that data
//      follows is a record after all; it is handed out as a record of
//      blanks, which converts to the same line and values as any record of
//      filler (blanks, CR, LF and Ctrl-Z all convert to blanks and hold no
//      number).
//   5. Anything else is damage at the first record that is not whole: no
//      record is handed out from there on, and damaged_record() names it.
//      Only records that are asked for are judged, each as far as its own
//      verdict takes the reading (the filler after it, up to the end of the
//      file or the first data).
//   6. The buffer is allocated without exceptions: ready() tells whether it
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

    // Reads the first block, takes the record length from the first record's
    // line end (RECORD_LENGTH_CRLF for CR LF, RECORD_LENGTH_LF for anything
    // else) and judges the first record, whatever the caller's limit.
    //   returns: the record length, or 0 when the file holds no whole first
    //            record (damaged_record() stays 0 then) or a read failed
    //            (failed()).
    std::size_t start() noexcept;

    // The next record: record_length bytes (the length start() returned), or
    // the 267 characters of a last record or of a record of blanks. Returns
    // an empty span when the records are over, a read failed or the database
    // is damaged. Inline, so that a caller's constant record length makes
    // the usual record's test two comparisons of its bytes: its line end in
    // place, and its epoch's first digit above the blank.
    // Notes:
    //   1. The records handed out stay where they are (their spans valid)
    //      until a call for which next_is_usual() was false; that call may
    //      read on and move or overwrite them.
    std::span<const char> next(std::size_t record_length) noexcept {
        return next_is_usual(record_length) ? next_usual(record_length)
                                            : other_record(record_length);
    }

    // Whether the next record is a usual record in the buffer: next() then
    // hands it out as it stands, reading nothing and moving nothing.
    [[nodiscard]] bool next_is_usual(std::size_t record_length) const noexcept {
        const char* record = buffer_.get() + begin_;
        return usual_end_ - begin_ >= record_length && line_end_in_place(record, record_length) &&
               above_filler(record[EPOCH_DIGIT]);
    }

    // next() where next_is_usual() has just said true, without asking again.
    std::span<const char> next_usual(std::size_t record_length) noexcept {
        const char* record = buffer_.get() + begin_;
        begin_ += record_length;
        ++records_;
        return {record, record_length};
    }

    // True once a read has failed for any reason but the end of the file,
    // or a regular file has ended before the size it had when it was opened.
    [[nodiscard]] bool failed() const noexcept { return failed_; }

    // The number, counted from 1, of the first record after the first that
    // is not whole (see note 5), or 0.
    [[nodiscard]] long long damaged_record() const noexcept { return damaged_record_; }

    // True when a regular file still has the size, modification and change
    // times it had when it was opened, and its name still names it; always
    // true for a pipe or FIFO, whose end is the writer's business.
    [[nodiscard]] bool unchanged() const noexcept;

private:
    // The first digit of the epoch's year: every record has an epoch, and a
    // byte above the blank is no filler (blank, CR, LF, Ctrl-Z), so this one
    // byte tells a usual record from one that may be filler.
    static constexpr std::size_t EPOCH_DIGIT = record_field::EPOCH_YEAR.offset;
    static constexpr bool above_filler(char c) noexcept {
        return static_cast<unsigned char>(c) > ' ';
    }
    // Whether the record's line end is in its place (note 1): one comparison
    // for either length, CR LF as one 16-bit value in the machine's order.
    static bool line_end_in_place(const char* record, std::size_t record_length) noexcept {
        if (record_length == RECORD_LENGTH_LF) return record[RECORD_TEXT_LENGTH] == '\n';
        constexpr auto CR_LF = std::bit_cast<std::uint16_t>(std::array<char, 2>{'\r', '\n'});
        std::uint16_t line_end;
        std::memcpy(&line_end, record + RECORD_TEXT_LENGTH, sizeof line_end);
        return line_end == CR_LF;
    }

    bool refill() noexcept;
    // Hands out nothing more: the records are over, damaged or unreadable.
    void stop() noexcept;
    // next() for all but a usual record in the buffer: records of blanks and
    // a last record waiting, a record the usual test leaves in doubt, the end
    // of the records, or damage.
    std::span<const char> other_record(std::size_t record_length) noexcept;
    // Decides what starts at begin_ (notes 1 to 5): a record there (true,
    // nothing waiting), records of blanks and a last record waiting (true),
    // or no record (false).
    bool judge(std::size_t record_length) noexcept;
    // Reads on to the end of the file; true when every byte from begin_ on
    // is filler.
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
    // End of the bytes next() may hand out at once: end_, or begin_ while
    // records that are not in the buffer wait, so that they come first.
    std::size_t usual_end_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
    // Waiting to be handed out, in this order: records of blanks (whole
    // records of filler that data follows), then the last record, kept in
    // last_record_bytes_ while the filler after it was read; or, behind the
    // records of blanks, the damage found after them.
    long long blank_records_ = 0;
    bool last_record_waiting_ = false;
    long long damage_behind_blanks_ = 0;
    std::array<char, RECORD_TEXT_LENGTH> last_record_bytes_{};
};

}  // namespace elkard

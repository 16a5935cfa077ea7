// Writing the catalogue so that a failed run destroys nothing: the lines go
// to a new file beside the catalogue, which replaces the catalogue only when
// the whole run has succeeded.
#pragma once

#include <cstddef>

#include "app/byte_buffer.hpp"
#include "app/catalogue_format.hpp"
#include "app/platform.hpp"

namespace elkard {

class CatalogueFile {
public:
    // Allocates the write buffer without exceptions: see ready().
    CatalogueFile() noexcept;
    // Removes the new file unless commit() succeeded.
    ~CatalogueFile();
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // Whether the write buffer could be allocated.
    [[nodiscard]] bool ready() const noexcept { return buffer_ != nullptr; }

    // Creates the new file for the catalogue at path, in the same directory.
    // Returns false when it cannot be created. Until the file is committed,
    // an interrupted run removes it (see platform::create_replacement).
    // path must outlive the catalogue file.
    bool create(const char* path) noexcept;

    // Most lines line_room gives room for at once: a read block's worth of
    // records (app/database_file.hpp).
    static constexpr std::size_t MAX_LINES_AT_ONCE = 3766;

    // Room in the write buffer for up to `lines` lines with their line ends
    // (at most MAX_LINES_AT_ONCE). Returns nullptr once a write has failed.
    // The lines written there count once add_lines() has taken them.
    // Notes:
    //   1. The buffer has two halves. When the one being filled has too
    //      little room, it is set aside for write_set_aside() (the half set
    //      aside before is written out first, if it still waits) and the
    //      room is in the other.
    char* line_room(std::size_t lines) noexcept;

    // Takes the first `lines` whole lines, with their line ends, written at
    // the room line_room() gave (no more lines than it was asked for).
    void add_lines(std::size_t lines) noexcept;

    // Writes out the half of the buffer set aside, if any, while the other
    // is filled. Returns false once a write has failed.
    bool write_set_aside() noexcept;

    // Writes out all that is buffered. Returns false once a write has
    // failed.
    bool write_out() noexcept;

    // Writes out what is buffered and puts the file in place of the
    // catalogue in one step, on the disk (see platform::commit_replacement);
    // then removes what killed runs left behind (see
    // platform::remove_abandoned_replacements). Returns false when any of
    // the first part failed; the old catalogue is then untouched.
    bool commit() noexcept;

private:
    const char* path_ = nullptr;
    platform::Replacement replacement_;
    ByteBuffer buffer_;
    std::size_t filling_ = 0;    // the half being filled: 0 or 1
    std::size_t used_ = 0;       // bytes in it
    std::size_t set_aside_ = 0;  // bytes in the other half waiting to be written
    bool failed_ = false;
};

}  // namespace elkard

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

    // Appends one line and its CR LF. Returns false once a write has failed.
    bool write_line(const CatalogueLine& line) noexcept;

    // Writes out what is buffered. Returns false once a write has failed.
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
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace elkard

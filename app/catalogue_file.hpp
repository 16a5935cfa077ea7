// Writing the catalogue so that a failed run destroys nothing: the lines go
// to a new temporary file beside the catalogue, which replaces the catalogue
// only when the whole run has succeeded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "app/catalogue_format.hpp"

namespace elkard {

class CatalogueFile {
public:
    CatalogueFile();
    // Removes the temporary file unless commit() succeeded.
    ~CatalogueFile();
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    // Creates the temporary file for the catalogue at path, in the same
    // directory. Returns false when it cannot be created. Until the file is
    // committed or discarded, SIGINT, SIGTERM and SIGHUP remove it before
    // they end the process.
    bool create(const char* path);

    // Appends one line and its CR LF. Returns false once a write has failed.
    bool write_line(const CatalogueLine& line) noexcept;

    // Writes out what is buffered, closes the file and moves it over the
    // catalogue, with the permissions of a newly created file (0666 less the
    // umask). Returns false when any of it failed; the old catalogue is then
    // untouched.
    bool commit() noexcept;

    // Path of the temporary file while it exists, else empty.
    [[nodiscard]] const std::string& temporary_path() const noexcept { return temporary_; }

private:
    bool flush() noexcept;
    void discard() noexcept;

    int fd_ = -1;
    std::string path_;
    std::string temporary_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

}  // namespace elkard

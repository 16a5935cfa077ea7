#include "app/catalogue_file.hpp"

#include <cstring>

namespace elkard {
namespace {

// Whole lines per write: about a megabyte.
constexpr std::size_t LINES_PER_WRITE = 7654;
constexpr std::size_t BUFFER_SIZE = LINES_PER_WRITE * LINE_WITH_END_LENGTH;

}  // namespace

CatalogueFile::CatalogueFile() noexcept : buffer_(allocate_bytes(BUFFER_SIZE)) {}

CatalogueFile::~CatalogueFile() { platform::discard_replacement(replacement_); }

bool CatalogueFile::create(const char* path) noexcept {
    path_ = path;
    return platform::create_replacement(path, replacement_);
}

bool CatalogueFile::write_line(const CatalogueLine& line) noexcept {
    if (failed_) return false;
    if (BUFFER_SIZE - used_ < LINE_WITH_END_LENGTH && !write_out()) return false;
    char* out = buffer_.get() + used_;
    std::memcpy(out, line.data(), LINE_LENGTH);
    std::memcpy(out + LINE_LENGTH, LINE_END, LINE_END_LENGTH);
    used_ += LINE_WITH_END_LENGTH;
    return true;
}

bool CatalogueFile::write_out() noexcept {
    if (failed_) return false;
    if (used_ == 0) return true;
    if (!platform::write_replacement(replacement_, buffer_.get(), used_)) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool CatalogueFile::commit() noexcept {
    if (replacement_.file == platform::NO_FILE || failed_ || !write_out()) return false;
    if (!platform::commit_replacement(replacement_, path_)) {
        failed_ = true;
        return false;
    }
    platform::remove_abandoned_replacements(path_, replacement_.replaced);
    return true;
}

}  // namespace elkard

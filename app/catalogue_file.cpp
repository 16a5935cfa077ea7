/*
 * Gathers lines in one half of a buffer while the other half waits to be written, so lines reach
 * the new file in the order they were added. Callers alternate line_room() and add_lines(), and
 * commit() flushes both halves before the swap. A failed write sets failed_, which nothing here
 * clears, so later writes and the commit are refused.
 */
#include "app/catalogue_file.hpp"

#include <cstring>

namespace elkard {
namespace {

// Each half of the write buffer holds the lines of one batch: about half a
// megabyte a write.
constexpr std::size_t HALF_SIZE = CatalogueFile::MAX_LINES_AT_ONCE * LINE_WITH_END_LENGTH;

}  // namespace

CatalogueFile::CatalogueFile() noexcept : buffer_(allocate_bytes(2 * HALF_SIZE)) {}

CatalogueFile::~CatalogueFile() { platform::discard_replacement(replacement_); }

bool CatalogueFile::create(const char* path) noexcept {
    path_ = path;
    return platform::create_replacement(path, replacement_);
}

char* CatalogueFile::line_room(std::size_t lines) noexcept {
    if (failed_ || lines > MAX_LINES_AT_ONCE) return nullptr;
    // With 3700 lines held, 66 more fit, so a request for 100 switches halves.
    if (HALF_SIZE - used_ < lines * LINE_WITH_END_LENGTH) {
        // Must come before the switch, or new lines would overwrite ones still unwritten.
        if (!write_set_aside()) return nullptr;
        set_aside_ = used_;
        filling_ ^= 1;
        used_ = 0;
    }
    return buffer_.get() + filling_ * HALF_SIZE + used_;
}

void CatalogueFile::add_lines(std::size_t lines) noexcept {
    used_ += lines * LINE_WITH_END_LENGTH;
}

bool CatalogueFile::write_set_aside() noexcept {
    if (failed_) return false;
    if (set_aside_ == 0) return true;
    const char* half = buffer_.get() + (filling_ ^ 1) * HALF_SIZE;
    if (!platform::write_replacement(replacement_, half, set_aside_)) failed_ = true;
    set_aside_ = 0;
    return !failed_;
}

bool CatalogueFile::write_out() noexcept {
    // The half set aside holds the older lines, so it goes first.
    if (!write_set_aside()) return false;
    if (used_ == 0) return true;
    if (!platform::write_replacement(replacement_, buffer_.get() + filling_ * HALF_SIZE, used_)) {
        failed_ = true;
    }
    used_ = 0;
    return !failed_;
}

bool CatalogueFile::commit() noexcept {
    if (replacement_.file == platform::NO_FILE || failed_ || !write_out()) return false;
    if (!platform::commit_replacement(replacement_, path_)) {
        failed_ = true;
        return false;
    }
    // Runs only once the catalogue is replaced; its outcome does not change the result.
    platform::remove_abandoned_replacements(path_, replacement_.replaced);
    return true;
}

}  // namespace elkard

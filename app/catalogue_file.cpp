#include "app/catalogue_file.hpp"

#include <cstring>

namespace elkard {
namespace {

// About a megabyte of whole lines per write.
constexpr std::size_t BUFFER_SIZE = 7654 * LINE_WITH_END_LENGTH;

}  // namespace

CatalogueFile::CatalogueFile() : buffer_(new char[BUFFER_SIZE]) {}

CatalogueFile::~CatalogueFile() { platform::discard_pending(pending_); }

bool CatalogueFile::create(const char* path) {
    path_ = path;
    return platform::create_pending(path, pending_);
}

bool CatalogueFile::write_line(const CatalogueLine& line) noexcept {
    if (failed_) return false;
    if (BUFFER_SIZE - used_ < LINE_WITH_END_LENGTH && !flush()) return false;
    char* out = buffer_.get() + used_;
    std::memcpy(out, line.data(), LINE_LENGTH);
    std::memcpy(out + LINE_LENGTH, LINE_END, LINE_END_LENGTH);
    used_ += LINE_WITH_END_LENGTH;
    return true;
}

bool CatalogueFile::flush() noexcept {
    if (!platform::write_fully(pending_.file, buffer_.get(), used_)) failed_ = true;
    used_ = 0;
    return !failed_;
}

bool CatalogueFile::commit() noexcept {
    if (pending_.file == platform::NO_FILE || failed_ || !flush()) return false;
    if (!platform::commit_pending(pending_, path_.c_str())) {
        failed_ = true;
        return false;
    }
    return true;
}

}  // namespace elkard

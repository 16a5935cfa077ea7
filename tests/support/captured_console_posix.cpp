// The captured console on POSIX systems: a stream into memory.
#include "tests/support/captured_console.hpp"

#include <cstdlib>
#include <stdexcept>

namespace elkard::testing {

struct CapturedConsole::Store {
    char* text = nullptr;  // owned by the stream until it is closed
    std::size_t size = 0;
};

CapturedConsole::CapturedConsole() : store_(std::make_unique<Store>()) {
    file_ = ::open_memstream(&store_->text, &store_->size);
    if (file_ == nullptr) throw std::runtime_error("cannot open a console in memory");
}

CapturedConsole::~CapturedConsole() {
    std::fclose(file_);
    std::free(store_->text);
}

std::string CapturedConsole::text() const {
    // A flush brings text and size up to date.
    std::fflush(file_);
    return std::string(store_->text, store_->size);
}

}  // namespace elkard::testing

// The captured console on Windows, which has no stream into memory: a file
// in a scratch directory, read back.
#include "tests/support/captured_console.hpp"

#include <stdexcept>

#include "tests/support/test_support.hpp"

namespace elkard::testing {

struct CapturedConsole::Store {
    ScratchDir dir;
};

CapturedConsole::CapturedConsole() : store_(std::make_unique<Store>()) {
    file_ = std::fopen((store_->dir / "console").string().c_str(), "w+b");
    if (file_ == nullptr) throw std::runtime_error("cannot open a console file");
}

CapturedConsole::~CapturedConsole() { std::fclose(file_); }

std::string CapturedConsole::text() const {
    std::fflush(file_);
    return read_file(store_->dir / "console");
}

}  // namespace elkard::testing

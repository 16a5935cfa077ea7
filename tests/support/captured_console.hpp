// A console for running parts of the tool in-process, in the tests and the
// fuzzers: what is written to file() is returned by text().
//
// Implemented once for POSIX systems (captured_console_posix.cpp, in memory)
// and once for Windows (captured_console_windows.cpp, a scratch file).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace elkard::testing {

class CapturedConsole {
public:
    CapturedConsole();
    ~CapturedConsole();
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;

    [[nodiscard]] std::FILE* file() const noexcept { return file_; }
    // Everything written so far.
    [[nodiscard]] std::string text() const;

private:
    struct Store;
    std::unique_ptr<Store> store_;
    std::FILE* file_ = nullptr;
};

}  // namespace elkard::testing

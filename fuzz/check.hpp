// The one way a fuzzer reports a broken property: a message on standard
// error and abort(), which libFuzzer records as a crash with its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace elkard::fuzz {

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}

}  // namespace elkard::fuzz

// Aborts with the condition's text unless it holds.
#define FUZZ_REQUIRE(condition) \
    ((condition) ? void(0) : ::elkard::fuzz::property_failed(#condition, __FILE__, __LINE__))

namespace elkard::fuzz {

// The command line "elkard args..." as main() receives it.
class ArgumentVector {
public:
    explicit ArgumentVector(std::vector<std::string> args) : words_(std::move(args)) {
        words_.insert(words_.begin(), "elkard");
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    [[nodiscard]] int argc() const noexcept { return static_cast<int>(words_.size()); }
    [[nodiscard]] char** argv() noexcept { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

}  // namespace elkard::fuzz

// The one way a fuzzer reports a broken property: a message on standard
// error and abort(), which libFuzzer records as a crash with its input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace elkard::fuzz {

[[noreturn]] inline void property_failed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}

}  // namespace elkard::fuzz

// Aborts with the condition's text unless it holds.
#define FUZZ_REQUIRE(condition) \
    ((condition) ? void(0) : ::elkard::fuzz::property_failed(#condition, __FILE__, __LINE__))

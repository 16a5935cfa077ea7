// Whether the running program's floating-point environment is the one the
// fast path's proof assumes (not part of the installed library). One file
// per kind of processor: floating_environment_x86_64.cpp and
// floating_environment_generic.cpp.
#pragma once

namespace ephem {

/// Whether every unit the estimate's lanes and the exact path use rounds to
/// nearest, with gradual underflow.
///   returns: false under another rounding direction in any of them, or,
///            on x86-64, with results or operands below 2^-1022 flushed to
///            zero (elsewhere only the rounding direction is read: the
///            flush-to-zero control has no standard reading)
/// Notes:
///   1. The environment is a state of the running program, which any code
///      may change (a caller's own, another language's runtime, or the start
///      code that g++ and clang++ link in for -ffast-math on Linux, which
///      sets flush-to-zero and denormals-are-zero); elongations_at_least
///      asks on every call.
///   2. Flush-to-zero and denormals-are-zero are not covered by the proof:
///      its premises on the C library's functions are measured with gradual
///      underflow, and it charges a result below 2^-1022 at most 2^-1074.
///      Where they can be read (x86-64), under them every body takes the
///      exact path, whose answer is the definition whatever the environment.
bool in_proved_environment() noexcept;

}  // namespace ephem

// The moments of a run at which the file system changes, named so that the
// tests can stop a run at each of them and end it from outside there.
//
// The platform layer calls reached() at each moment. The tool's own
// definition (platform_moments.cpp) does nothing; the tests build a second
// copy of the tool that links its own definition in its place, one that
// stops at the moment it is told to (tests/support/stopping_moments_*.cpp).
#pragma once

namespace elkard::platform {

enum class Moment {
    replacement_opened,   // POSIX, a named file: it exists, but is not locked yet
    replacement_created,  // the new file exists; on POSIX systems signals are still blocked
    data_written,         // a block of lines has been written to the new file
    commit_begins,        // data on disk; interruptions now wait for the commit's end
    replacement_named,    // POSIX, a file without a name: just named, the rename comes next
    commit_ends,          // the new file has replaced the target, on disk
};

// Called by the platform layer at each moment.
void reached(Moment moment) noexcept;

}  // namespace elkard::platform

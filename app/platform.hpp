// Everything the tool asks of the operating system: reading the database,
// writing the catalogue through a temporary file that replaces it in one
// step, and removing that temporary file when a run is interrupted.
//
// Implemented once for POSIX systems (platform_posix.cpp) and once for
// Windows (platform_windows.cpp); the build picks one. Nothing outside those
// two files includes a system header or tests which system it is on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace elkard::platform {

// An open file: a descriptor on POSIX systems, a handle on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NO_FILE = -1;

// Opens a file for reading its bytes as they are (no line-end or end-of-file
// translation).
//   path: file name, relative to the current directory
//   returns: the open file, or NO_FILE when it cannot be opened
// Notes:
//   1. A directory opens like a file; reading it then fails. Both systems
//      thus report a directory in place of the database as unreadable.
FileHandle open_for_reading(const char* path) noexcept;

// Reads until size bytes have arrived or the file ends.
//   returns: the number of bytes delivered (fewer than size only at the end
//            of the file), or -1 on a read error
long long read_fully(FileHandle file, char* data, std::size_t size) noexcept;

// Closes a file opened by open_for_reading.
void close_file(FileHandle file) noexcept;

// A new file that is to replace a target file when complete.
struct PendingFile {
    FileHandle file = NO_FILE;
    std::string path;  // its own name: the target's name, ".", six characters
};

// Creates a new, empty file in the target's directory, named after the
// target, for writing.
//   target: the file it will replace; need not exist
//   pending: receives the open file and its name
//   returns: false when no file could be created
// Notes:
//   1. Until it is committed or discarded, an interruption of the process
//      removes the file: Ctrl-C, a termination request or a closed terminal
//      on POSIX systems; on Windows any end of the process, a forced one
//      included.
bool create_pending(const char* target, PendingFile& pending);

// Writes all of size bytes at the end of the file. Returns false on failure.
bool write_fully(FileHandle file, const char* data, std::size_t size) noexcept;

// Closes the file and puts it in place of the target in one step: a reader
// of the target sees either the old file or the whole new one.
//   returns: false when any of it failed; the target is then as it was and
//            the pending file is still there, for discard_pending
// Notes:
//   1. POSIX: the new file gets the permissions of any newly created file
//      (0666 less the umask).
//   2. Windows: the new file gets the directory's default access. A target
//      that is read-only, or held open by a program that does not share it
//      for deletion, is not replaced.
bool commit_pending(PendingFile& pending, const char* target) noexcept;

// Closes and removes a pending file that was not committed. Does nothing for
// one that was, or was never created.
void discard_pending(PendingFile& pending) noexcept;

}  // namespace elkard::platform

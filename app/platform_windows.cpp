// The operating-system calls of the tool on Windows.
//
// The replacement catalogue is opened with delete access and marked for
// deletion as soon as it exists: Windows then removes it when its last
// handle closes, however the process ends (Ctrl-C, a closed console, a
// forced kill). Only the commit clears the mark, just before the file is
// moved into place.
//
// Between the creation of the file and its mark, and between the clearing of
// the mark and the move, the file would survive the end of the process. A
// Ctrl-C waits until those few microseconds are over; a forced kill that
// lands exactly there leaves the file behind. A Ctrl-C that comes during the
// commit waits for its end and, once the catalogue is in place, no longer
// ends the run.
//
// Nothing here allocates memory: names are converted into fixed buffers, so
// that a run short of memory fails with its message and never half-way.
#include "app/platform.hpp"

#include <windows.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "app/platform_moments.hpp"
#include "app/temporary_name.hpp"

namespace elkard::platform {
namespace {

HANDLE handle_of(FileHandle file) noexcept { return reinterpret_cast<HANDLE>(file); }

FileHandle file_of(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? NO_FILE : reinterpret_cast<FileHandle>(handle);
}

// A path converted for the system's wide-character calls.
using WidePath = wchar_t[REPLACEMENT_PATH_CAPACITY];

// The tool's file names are plain ASCII; UTF-8 covers whatever else a caller
// passes. Returns false when the path does not fit or is not UTF-8.
bool widen(const char* text, WidePath& wide) noexcept {
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide,
                                 static_cast<int>(REPLACEMENT_PATH_CAPACITY)) > 0;
}

// Largest request handed to one ReadFile or WriteFile.
constexpr DWORD MAX_TRANSFER = 1u << 30;

DWORD transfer_size(std::size_t size) noexcept {
    return size < MAX_TRANSFER ? static_cast<DWORD>(size) : MAX_TRANSFER;
}

bool mark_for_deletion(HANDLE file, bool remove) noexcept {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

// --- the end of an interrupted run ------------------------------------------

// Windows' own reaction to Ctrl-C, Ctrl-Break and a closed console ends the
// process with a status that depends on where it runs (some compatibility
// layers report success). The replacement is removed in any case; this
// makes sure the caller sees a failure, the usual status of a run ended by
// Ctrl-C.
constexpr UINT INTERRUPTED_STATUS = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// Where the replacement stands, for the Ctrl-C handler (another thread).
enum class Stage : int {
    open,       // marked for deletion, or not there at all: a Ctrl-C ends the run
    in_flux,    // being created or committed: a Ctrl-C waits
    committed,  // in place of the catalogue: a Ctrl-C no longer ends the run
};
std::atomic<Stage> stage{Stage::open};

BOOL WINAPI end_interrupted_run(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
            while (stage.load() == Stage::in_flux) ::Sleep(0);
            if (stage.load() == Stage::committed) return TRUE;  // the run finishes
            ::TerminateProcess(::GetCurrentProcess(), INTERRUPTED_STATUS);
            return TRUE;
        default:
            return FALSE;
    }
}

// Opens a file by name, with the given access and sharing, or returns
// INVALID_HANDLE_VALUE.
HANDLE open_existing(const char* path, DWORD access, DWORD sharing) noexcept {
    WidePath name;
    if (!widen(path, name)) return INVALID_HANDLE_VALUE;
    // Backup semantics let a directory open as a file does.
    return ::CreateFileW(name, access, sharing, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The directory part of target, with a trailing backslash or slash ("" for a
// bare name), as a prefix for the names found in it.
std::size_t directory_length(const char* target) noexcept {
    std::size_t length = 0;
    for (std::size_t i = 0; target[i] != '\0'; ++i) {
        if (target[i] == '\\' || target[i] == '/' || target[i] == ':') length = i + 1;
    }
    return length;
}

// --- what the new catalogue keeps of the old one ---------------------------------

// Room for the old catalogue's security descriptor: the largest ACL (64 KiB)
// and the rest of the descriptor. Static, so that the commit allocates
// nothing.
alignas(8) unsigned char old_security[64 * 1024 + 1024];

// The attributes the new file takes from the old one. Read-only is not
// among them (a read-only catalogue is not replaced), nor archive, which
// says that a file has changed since it was backed up, as the new one has.
constexpr DWORD KEPT_ATTRIBUTES =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The old catalogue's access rights (its discretionary ACL as it is, with
// its inherited entries and whether it inherits at all) and its kept
// attributes, handed to the new file; best effort. Its owner stays whoever
// runs the tool, as for any new file.
void keep_access_and_attributes(HANDLE file, const wchar_t* target) noexcept {
    const HANDLE old = ::CreateFileW(target, READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    if (old == INVALID_HANDLE_VALUE) return;
    DWORD needed = 0;
    if (::GetKernelObjectSecurity(old, DACL_SECURITY_INFORMATION, old_security,
                                  sizeof old_security, &needed)) {
        ::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, old_security);
    }
    FILE_BASIC_INFO before{};
    FILE_BASIC_INFO now{};
    if (::GetFileInformationByHandleEx(old, FileBasicInfo, &before, sizeof before) &&
        ::GetFileInformationByHandleEx(file, FileBasicInfo, &now, sizeof now)) {
        const DWORD attributes =
            (now.FileAttributes & ~KEPT_ATTRIBUTES) | (before.FileAttributes & KEPT_ATTRIBUTES);
        if (attributes != now.FileAttributes) {
            FILE_BASIC_INFO change{};  // times of 0 stay as they are
            change.FileAttributes = attributes;
            ::SetFileInformationByHandle(file, FileBasicInfo, &change, sizeof change);
        }
    }
    ::CloseHandle(old);
}

}  // namespace

void prepare_process() noexcept {}

unsigned usable_processors() noexcept {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) != 0 &&
        process_mask != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process_mask)));
    }
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1u;
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void wait_for_change(const std::atomic<std::uint32_t>& word, std::uint32_t value) noexcept {
    WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &value, sizeof value, INFINITE);
}

void wake_waiters(std::atomic<std::uint32_t>& word) noexcept { WakeByAddressAll(&word); }

void keep_interruptions_off_this_thread() noexcept {}

// --- reading ------------------------------------------------------------------

FileHandle open_for_reading(const char* path) noexcept {
    // Shared for reading only: nothing may change the database while it is
    // read.
    return file_of(open_existing(path, GENERIC_READ, FILE_SHARE_READ));
}

bool entry_exists(const char* path) noexcept {
    WidePath name;
    if (!widen(path, name)) return true;
    if (::GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = ::GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

long long read_fully(FileHandle file, char* data, std::size_t size) noexcept {
    std::size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!::ReadFile(handle_of(file), data + done, transfer_size(size - done), &got, nullptr)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<long long>(done);
}

void close_file(FileHandle file) noexcept {
    if (file != NO_FILE) ::CloseHandle(handle_of(file));
}

FileStamp stamp_of(FileHandle file) noexcept {
    FileStamp stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO times{};
    if (::GetFileType(handle_of(file)) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle_of(file), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !::GetFileInformationByHandleEx(handle_of(file), FileBasicInfo, &times, sizeof times)) {
        return stamp;
    }
    stamp.regular = true;
    stamp.size = static_cast<long long>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                        info.nFileSizeLow);
    stamp.modified = static_cast<long long>(
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    stamp.changed = static_cast<long long>(times.ChangeTime.QuadPart);
    stamp.device = info.dwVolumeSerialNumber;
    stamp.identity = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return stamp;
}

FileStamp stamp_of_path(const char* path) noexcept {
    // No access but the attributes, shared every way: asks nothing of the
    // file that another program's use of it could refuse.
    const HANDLE file = open_existing(path, FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (file == INVALID_HANDLE_VALUE) return {};
    const FileStamp stamp = stamp_of(file_of(file));
    ::CloseHandle(file);
    return stamp;
}

// --- writing through a replacement ----------------------------------------------

bool create_replacement(const char* target, Replacement& replacement) noexcept {
    static bool handler_installed = false;
    if (!handler_installed) handler_installed = ::SetConsoleCtrlHandler(end_interrupted_run, TRUE);

    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::uint64_t seed =
        static_cast<std::uint64_t>(now.QuadPart) ^ (std::uint64_t{::GetCurrentProcessId()} << 32);
    constexpr int ATTEMPTS = 100;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        WidePath name;
        if (!temporary_name(target, seed + static_cast<std::uint64_t>(attempt), replacement.path,
                            sizeof replacement.path) ||
            !widen(replacement.path, name)) {
            break;
        }
        // Shared for deletion so that the commit can move it while it is open.
        stage = Stage::in_flux;
        // WRITE_DAC, which its creator always has, for the access rights the
        // commit hands on.
        const HANDLE file =
            ::CreateFileW(name, GENERIC_WRITE | DELETE | WRITE_DAC, FILE_SHARE_DELETE, nullptr,
                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            stage = Stage::open;
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            break;
        }
        const bool marked = mark_for_deletion(file, true);
        if (!marked) {
            ::CloseHandle(file);
            ::DeleteFileW(name);
        }
        stage = Stage::open;
        if (!marked) break;
        replacement.file = file_of(file);
        reached(Moment::replacement_created);
        return true;
    }
    replacement.path[0] = '\0';
    return false;
}

bool write_replacement(Replacement& replacement, const char* data, std::size_t size) noexcept {
    while (size > 0) {
        DWORD done = 0;
        if (!::WriteFile(handle_of(replacement.file), data, transfer_size(size), &done, nullptr)) {
            return false;
        }
        if (done == 0) return false;
        data += done;
        size -= done;
        replacement.written += done;
    }
    reached(Moment::data_written);
    return true;
}

bool commit_replacement(Replacement& replacement, const char* target) noexcept {
    if (replacement.file == NO_FILE) return false;
    const HANDLE file = handle_of(replacement.file);
    WidePath from;
    WidePath to;
    if (!widen(replacement.path, from) || !widen(target, to)) return false;

    // A read-only catalogue is not replaced, as no Windows program replaces
    // one; checked here because not every file system refuses the move.
    const DWORD attributes = ::GetFileAttributesW(to);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    keep_access_and_attributes(file, to);
    // The file the move is to replace, which the clean-up leaves alone.
    replacement.replaced = stamp_of_path(target);
    // The data on the disk before the file can take the catalogue's place;
    // a write the cache accepted can still fail here (a full disk on a
    // network share, a failing disk).
    if (!::FlushFileBuffers(file)) return false;
    stage = Stage::in_flux;
    reached(Moment::commit_begins);
    if (!mark_for_deletion(file, false)) {
        stage = Stage::open;
        return false;
    }
    // Write-through: the move is on the disk when it returns.
    const bool moved =
        ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved) {
        mark_for_deletion(file, true);  // back to being removed when closed
        stage = Stage::open;
        return false;
    }
    stage = Stage::committed;
    // The catalogue is in place and its data flushed: closing cannot lose
    // any of it.
    ::CloseHandle(file);
    replacement.file = NO_FILE;
    replacement.path[0] = '\0';
    reached(Moment::commit_ends);
    return true;
}

void remove_abandoned_replacements(const char* target, const FileStamp& replaced) noexcept {
    // The names to look at: target's temporary names with any six
    // characters; is_temporary_name has the last word.
    char pattern[REPLACEMENT_PATH_CAPACITY];
    WidePath wide_pattern;
    if (!temporary_name_pattern(target, '?', pattern, sizeof pattern) ||
        !widen(pattern, wide_pattern)) {
        return;
    }

    const std::size_t prefix = directory_length(target);
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(wide_pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        char entry[MAX_PATH * 3];
        if (::WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, entry, sizeof entry, nullptr,
                                  nullptr) <= 0 ||
            !is_temporary_name(entry, target + prefix) ||
            prefix + std::strlen(entry) >= sizeof pattern) {
            continue;
        }
        std::memcpy(pattern + prefix, entry, std::strlen(entry) + 1);
        // Opened for deletion and shared with nobody: this succeeds only
        // when no process has the file open, so a live run's is never taken.
        // A file of another name too is the user's, and so is the file just
        // replaced, which had the catalogue's name as well until a moment ago.
        const HANDLE file = open_existing(pattern, DELETE | FILE_READ_ATTRIBUTES, 0);
        if (file == INVALID_HANDLE_VALUE) continue;
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1 &&
            !same_file(stamp_of(file_of(file)), replaced)) {
            mark_for_deletion(file, true);
        }
        ::CloseHandle(file);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

void release_interruptions() noexcept {
    Stage committed = Stage::committed;
    stage.compare_exchange_strong(committed, Stage::open);
}

void discard_replacement(Replacement& replacement) noexcept {
    // Still marked for deletion, so closing removes it; the explicit delete
    // covers a mark that could not be restored after a failed commit.
    close_file(replacement.file);
    replacement.file = NO_FILE;
    WidePath name;
    if (replacement.path[0] != '\0' && widen(replacement.path, name)) ::DeleteFileW(name);
    replacement.path[0] = '\0';
}

}  // namespace elkard::platform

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
#include "app/platform.hpp"

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "app/platform_moments.hpp"

namespace elkard::platform {
namespace {

HANDLE handle_of(FileHandle file) noexcept { return reinterpret_cast<HANDLE>(file); }

FileHandle file_of(HANDLE handle) noexcept {
    return handle == INVALID_HANDLE_VALUE ? NO_FILE : reinterpret_cast<FileHandle>(handle);
}

// The tool's file names are plain ASCII; UTF-8 covers whatever else a caller
// passes.
std::wstring wide(const char* text) {
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.pop_back();  // the terminating NUL
    return result;
}

constexpr std::size_t SUFFIX_LENGTH = 6;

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

// Puts six characters for the replacement's name at the end of name.
// Uniqueness comes from CREATE_NEW and retrying; the mixing only makes
// collisions rare.
void set_name_suffix(std::wstring& name, std::uint64_t seed) noexcept {
    std::uint64_t bits = seed + 0x9E3779B97F4A7C15u;  // splitmix64
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
    bits ^= bits >> 31;
    constexpr wchar_t ALPHABET[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t LETTERS = sizeof ALPHABET / sizeof ALPHABET[0] - 1;
    for (std::size_t i = name.size() - SUFFIX_LENGTH; i < name.size(); ++i) {
        name[i] = ALPHABET[bits % LETTERS];
        bits /= LETTERS;
    }
}

std::string narrow(const std::wstring& text) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr,
                                             nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), length, nullptr, nullptr);
    result.pop_back();  // the terminating NUL
    return result;
}

}  // namespace

void prepare_process() noexcept {}

// --- reading ------------------------------------------------------------------

FileHandle open_for_reading(const char* path) noexcept {
    const std::wstring name = wide(path);
    // Backup semantics let a directory open as on POSIX systems, so that it
    // fails at the first read, not here. Shared for reading only: nothing
    // may change the database while it is read.
    return file_of(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
    if (::GetFileType(handle_of(file)) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(handle_of(file), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return stamp;
    }
    stamp.regular = true;
    stamp.size = static_cast<long long>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                        info.nFileSizeLow);
    stamp.modified = static_cast<long long>(
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

// --- writing through a replacement ----------------------------------------------

bool create_replacement(const char* target, Replacement& replacement) {
    static bool handler_installed = false;
    if (!handler_installed) handler_installed = ::SetConsoleCtrlHandler(end_interrupted_run, TRUE);

    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::uint64_t seed = static_cast<std::uint64_t>(now.QuadPart) ^
                               (std::uint64_t{::GetCurrentProcessId()} << 32);
    std::wstring name = wide(target);
    name.append(1, L'.').append(SUFFIX_LENGTH, L'X');
    constexpr int ATTEMPTS = 100;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        set_name_suffix(name, seed + static_cast<std::uint64_t>(attempt));
        // Shared for deletion so that the commit can move it while it is open.
        stage = Stage::in_flux;
        const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            stage = Stage::open;
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return false;
        }
        const bool marked = mark_for_deletion(file, true);
        if (!marked) {
            ::CloseHandle(file);
            ::DeleteFileW(name.c_str());
        }
        stage = Stage::open;
        if (!marked) return false;
        replacement.file = file_of(file);
        replacement.path = narrow(name);
        reached(Moment::replacement_created);
        return true;
    }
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
    const std::wstring from = wide(replacement.path.c_str());
    const std::wstring to = wide(target);

    // A read-only catalogue is not replaced, as no Windows program replaces
    // one; checked here because not every file system refuses the move.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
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
    const bool moved = ::MoveFileExW(from.c_str(), to.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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
    replacement.path.clear();
    reached(Moment::commit_ends);
    return true;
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
    if (!replacement.path.empty()) {
        ::DeleteFileW(wide(replacement.path.c_str()).c_str());
        replacement.path.clear();
    }
}

}  // namespace elkard::platform

// Running the built tool as a child process on Windows.
#include "tests/support/tool_process.hpp"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace elkard::testing {

namespace fs = std::filesystem;

namespace {

// RunningTool carries its handles as integers, so each Win32 call below converts them back through
// this.
HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Converts UTF-8 to UTF-16 in two passes: the first only measures, the second fills. The explicit
// size keeps a terminator out of the count. Empty text returns early because MultiByteToWideChar
// rejects a zero length.
std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                          length);
    return result;
}

// One argument of a command line, quoted so that the C runtime's parser of
// the started program gives it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    // An empty argument must still be quoted, or it would vanish from the command line.
    // Backslashes alone need no quotes.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    // A run of backslashes is held back until the next character shows whether it must be doubled.
    // For one backslash before a quote, 2 * 1 + 1 = 3 backslashes go out ahead of the quote: the
    // parser reads them as one backslash and a literal quote.
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        result.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    // The closing quote follows this last run, so it is doubled; otherwise an argument ending in a
    // backslash would escape that quote and swallow the next argument.
    result.append(2 * backslashes, L'\\');
    result += L'"';
    return result;
}

// Returns null for a missing or invalid handle as well as for a failed duplication. The caller
// owns the copy and closes it.
HANDLE inheritable_copy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, TRUE,
                           DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

}  // namespace

RunningTool start_elkard(const fs::path& dir, const std::vector<std::string>& args,
                         const RunOptions& options) {
    // Negative limits and ids and a umask of 022 count as not asked for. Anything else is refused,
    // since the run would otherwise go ahead without the condition the test set.
    if (options.file_size_limit >= 0 || options.open_files_limit >= 0 ||
        options.address_space_limit >= 0 || options.stack_limit >= 0 || options.umask != 022 ||
        options.refuses_calls() || options.user >= 0 || options.group >= 0 ||
        options.console != Console::captured) {
        throw std::logic_error(
            "limits, the umask, refused calls, users and other consoles are POSIX only");
    }
    // CreateProcessW takes one string and may write into it, so this stays non-const.
    std::wstring command_line;
    for (const std::string& word : tool_command(args, options)) {
        if (!command_line.empty()) command_line += L' ';
        command_line += quoted(wide(word));
    }

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // Both ends are created inheritable; the next call withdraws that from the read end, so the
    // tool receives only the write end.
    if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    HANDLE error = inheritable_copy(::GetStdHandle(STD_ERROR_HANDLE));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = input;
    startup.hStdOutput = write_end;
    // Without a usable standard error here, the tool's error text joins the captured output.
    startup.hStdError = error != nullptr ? error : write_end;
    // The stopping copy finds its moment and its events in its environment,
    // which it inherits from this process for the moment of its start.
    HANDLE reached_event = nullptr;
    HANDLE go_event = nullptr;
    if (!options.stop_at.empty()) {
        // The process id separates concurrent test processes, the counter separates runs within
        // one: the second run of process 4120 uses "elkard-test-4120-2".
        static int runs = 0;
        const std::string events = "elkard-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                   std::to_string(++runs);
        // Both events are manual-reset and start unset, so a signal given before the other side
        // waits is not lost.
        reached_event = ::CreateEventA(nullptr, TRUE, FALSE, (events + "-reached").c_str());
        go_event = ::CreateEventA(nullptr, TRUE, FALSE, (events + "-go").c_str());
        if (reached_event == nullptr || go_event == nullptr) {
            throw std::runtime_error("CreateEvent failed");
        }
        ::SetEnvironmentVariableA("ELKARD_TEST_STOP_AT", options.stop_at.c_str());
        ::SetEnvironmentVariableA("ELKARD_TEST_EVENTS", events.c_str());
    }
    PROCESS_INFORMATION started{};
    const std::wstring directory = dir.wstring();
    const BOOL ok = ::CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                     options.own_console ? CREATE_NEW_CONSOLE : 0, nullptr,
                                     directory.c_str(), &startup, &started);
    // Read at once, because the cleanup calls below may overwrite the last error.
    const DWORD failure = ok ? 0 : ::GetLastError();
    // Cleared whether or not the start succeeded, so that later children do not inherit a stopping
    // point.
    if (!options.stop_at.empty()) {
        ::SetEnvironmentVariableA("ELKARD_TEST_STOP_AT", nullptr);
        ::SetEnvironmentVariableA("ELKARD_TEST_EVENTS", nullptr);
    }
    ::CloseHandle(write_end);
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (error != nullptr) ::CloseHandle(error);
    if (!ok) {
        ::CloseHandle(read_end);
        throw std::runtime_error("CreateProcess failed (error " + std::to_string(failure) +
                                 ") for " + fs::path(command_line).string());
    }
    ::CloseHandle(started.hThread);
    // From here the handles belong to the RunningTool, and finish_elkard closes them.
    RunningTool tool;
    tool.pid = static_cast<int>(started.dwProcessId);
    tool.process = reinterpret_cast<std::intptr_t>(started.hProcess);
    tool.output = reinterpret_cast<std::intptr_t>(read_end);
    if (reached_event != nullptr) tool.reached_event = reinterpret_cast<std::intptr_t>(reached_event);
    if (go_event != nullptr) tool.go_event = reinterpret_cast<std::intptr_t>(go_event);
    return tool;
}

// Closes the tool's handles, so it may be called only once per tool. The output is drained before
// the wait: a tool blocked on a full pipe would never exit.
RunResult finish_elkard(RunningTool tool, int* term_signal) {
    RunResult result;
    std::string raw;
    char buffer[4096];
    DWORD got = 0;
    // ReadFile fails once the last write end is closed. This relies on start_elkard having closed
    // its own copy; otherwise the loop would never end.
    while (::ReadFile(handle_of(tool.output), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        raw.append(buffer, got);
    }
    ::CloseHandle(handle_of(tool.output));
    ::WaitForSingleObject(handle_of(tool.process), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(handle_of(tool.process), &code);
    ::CloseHandle(handle_of(tool.process));
    if (tool.reached_event != -1) ::CloseHandle(handle_of(tool.reached_event));
    if (tool.go_event != -1) ::CloseHandle(handle_of(tool.go_event));
    result.exit_status = static_cast<int>(code);
    if (term_signal != nullptr) *term_signal = 0;

    // Standard output is a text stream: each line end reaches the pipe as
    // CR LF.
    result.output.reserve(raw.size());
    // Only a CR directly before an LF is dropped: "a\r\r\n" becomes "a\r\n", and a lone CR at the
    // very end stays.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        result.output += raw[i];
    }
    return result;
}

// True when the tool reached its moment, false when it ended first. If both are signalled, the
// lower index wins, so the moment counts as reached. Needs a tool started with stop_at, which
// creates the event.
bool wait_for_moment(RunningTool& tool) {
    const HANDLE either[] = {handle_of(tool.reached_event), handle_of(tool.process)};
    return ::WaitForMultipleObjects(2, either, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void resume(const RunningTool& tool) { ::SetEvent(handle_of(tool.go_event)); }

// Takes the Ctrl-C events this process sends to itself along with the tool.
// A handler, not SetConsoleCtrlHandler(nullptr, TRUE): the processes started
// after that would inherit the ignoring of Ctrl-C.
namespace {
// TRUE ends the handler chain before the default handler, which would terminate this process.
// Other events pass on.
BOOL WINAPI swallow_ctrl_event(DWORD event) { return event == CTRL_C_EVENT ? TRUE : FALSE; }
}  // namespace

void interrupt(const RunningTool& tool) {
    // A Ctrl-C event reaches every process attached to a console, so this
    // process joins the tool's console for the moment it sends one, and
    // takes no notice of Ctrl-C from then on.
    const bool had_console = ::GetConsoleWindow() != nullptr;
    ::FreeConsole();
    // A process can be attached to only one console at a time, hence the FreeConsole before this.
    if (!::AttachConsole(static_cast<DWORD>(tool.pid))) {
        throw std::runtime_error("cannot attach to the tool's console (was it started with own_console?)");
    }
    // The static registers the handler once, before the first event is sent. It stays registered
    // because the event arrives on a separate thread, possibly after this function returns.
    static const bool swallowing = ::SetConsoleCtrlHandler(swallow_ctrl_event, TRUE) != 0;
    if (!swallowing) throw std::runtime_error("SetConsoleCtrlHandler failed");
    // Group 0 addresses every process on the console. The result is checked only after the console
    // has been switched back.
    const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ::FreeConsole();
    if (had_console) ::AttachConsole(ATTACH_PARENT_PROCESS);
    if (!sent) throw std::runtime_error("GenerateConsoleCtrlEvent failed");
}

// The 1 becomes the exit status finish_elkard reports. That call is still needed to release the
// handles.
void kill_outright(const RunningTool& tool) { ::TerminateProcess(handle_of(tool.process), 1); }

}  // namespace elkard::testing

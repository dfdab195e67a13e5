// Runtime operations on programs, files and the clock.
#include "platform/win32/system/services.h"
// After windows.h, which services.h brings in.
#include <objbase.h>
#include <shellapi.h>

#include "core/datetime.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/privilege.h"

namespace tavro::win32 {

namespace {

// Maps the program's show mode to a ShowWindow command: 0 hidden, 2 minimised, 3 maximised, 4
// shown without taking the focus; 1 and every other value, negative or too large, give a normal
// window.
int ShowCommand(int showMode) {
    switch (showMode) {
        case 0:
            return SW_HIDE;
        case 2:
            return SW_SHOWMINIMIZED;
        case 3:
            return SW_SHOWMAXIMIZED;
        case 4:
            return SW_SHOWNOACTIVATE;
        default:
            return SW_SHOWNORMAL;
    }
}

// A missing path and one whose attributes cannot be read both give false, as does a folder, so
// such text goes on to be run as a command line.
bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Case is ignored by ordinal comparison, without the user's locale; a string shorter than the
// suffix is turned down before the pointer arithmetic, which would otherwise point before the
// string.
bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
    const std::wstring tail(suffix);
    return s.size() >= tail.size() &&
           CompareStringOrdinal(s.c_str() + s.size() - tail.size(), static_cast<int>(tail.size()), tail.c_str(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

// The command line is taken by value because CreateProcessW may write into the buffer it gets.
bool StartProcess(const wchar_t* application, std::wstring commandLine, bool wait, int showMode) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(ShowCommand(showMode));
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // Both handles close when this returns, waited or not; closing them does not end the process.
    const OwnedHandle thread(info.hThread), process(info.hProcess);
    // Success means only that the program started: the exit code is never read.
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

bool OpenDocument(const std::wstring& path, bool wait, int showMode) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC lets ShellExecuteExW finish its work before it returns; the process handle is asked
    // for only when the caller waits.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (wait ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpFile = path.c_str();
    info.nShow = ShowCommand(showMode);
    if (!ShellExecuteExW(&info)) return false;
    // The shell may give no process handle even when asked, for instance when another program
    // takes the document; then there is nothing to wait on.
    const OwnedHandle process(info.hProcess);
    if (process) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

}  // namespace

// Example: an existing "C:\Tools\run.exe" starts as that program, an existing "notes.txt" opens
// through the shell, and "ping host", not a file, runs as a command line that CreateProcessW
// splits itself.
bool Win32RunProgram(const std::string& commandLine, bool wait, int showMode) {
    const std::wstring text = Widen(commandLine);
    if (text.empty()) return false;
    // A path such as C:\Program Files\Foo\foo.exe, started as a bare command line, would be tried as
    // C:\Program.exe first: a text that names a file is started as that file.
    if (IsExistingFile(text)) {
        // The quoted path becomes the program's first argument, keeping any blanks in it whole.
        if (EndsWithNoCase(text, L".exe") || EndsWithNoCase(text, L".com"))
            return StartProcess(text.c_str(), L"\"" + text + L"\"", wait, showMode);
        return OpenDocument(text, wait, showMode);
    }
    return StartProcess(nullptr, text, wait, showMode);
}

// An empty path fails here instead of reaching DeleteFileW.
bool Win32DeleteFile(const std::string& path) {
    const std::wstring wide = Widen(path);
    return !wide.empty() && DeleteFileW(wide.c_str()) != FALSE;
}

// GetTickCount64 counts from system start and does not follow the wall clock, so setting the clock
// never moves it.
std::int64_t Win32MonotonicMs() {
    return static_cast<std::int64_t>(GetTickCount64());
}

// Each field is narrowed to WORD unchecked; Win32TrySetClock checks the date with IsValidDateTime
// before it calls this.
SYSTEMTIME AsSystemTime(const DateTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year);
    st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day);
    st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute);
    st.wSecond = static_cast<WORD>(t.second);
    st.wMilliseconds = static_cast<WORD>(t.millisecond);
    return st;
}

ClockAttempt Win32TrySetClock(const DateTime& t) {
    if (!IsValidDateTime(t)) return ClockAttempt::Failed;
    const SYSTEMTIME st = AsSystemTime(t);
    // Off by default where the token holds it at all.
    sys::EnablePrivilege(SE_SYSTEMTIME_NAME);
    if (SetLocalTime(&st)) return ClockAttempt::Set;
    // GetLastError is read right after SetLocalTime, before any other call can overwrite it.
    return GetLastError() == ERROR_PRIVILEGE_NOT_HELD ? ClockAttempt::NoRight : ClockAttempt::Failed;
}

bool Win32SetSystemClock(const DateTime& t) {
    return Win32TrySetClock(t) == ClockAttempt::Set;
}

std::optional<unsigned long> Win32RunWithVerbAndWait(HWND owner, const std::wstring& verb, const std::wstring& file,
                                                     const std::wstring& parameters) {
    // The shell may hand a verb to its extensions, which want COM on the calling thread. ole32 is loaded with it.
    using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
    using CoUninitializeFn = void(WINAPI*)();
    // Looked up once, on the first call; where ole32 cannot be found both stay null and the call
    // goes on without COM.
    static const auto coInitializeEx = SystemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    static const auto coUninitialize = SystemFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
    // Only a successful initialisation is undone later; a thread already in another apartment mode
    // fails here and is left as it was.
    const bool com = coInitializeEx && coUninitialize &&
                     SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No error box of the shell's own: the program says what failed.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpVerb = verb.c_str();
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    // The helper runs without a window of its own.
    info.nShow = SW_HIDE;
    std::optional<unsigned long> result;
    // A "no" at the consent prompt fails here with ERROR_CANCELLED.
    if (ShellExecuteExW(&info) && info.hProcess) {
        const OwnedHandle process(info.hProcess);
        DWORD code = 0;
        // A code is returned only after a completed wait and a readable exit code.
        if (WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &code))
            result = code;
    }
    if (com) coUninitialize();
    return result;
}

}  // namespace tavro::win32

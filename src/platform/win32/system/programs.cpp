/*
 * Carries out the to-do task's actions on Windows. EndProcesses walks a process snapshot and ends
 * each process whose executable name matches. Run decides by what the text names: an existing .exe
 * or .com file is started as that file, any other existing file is opened through the shell, and
 * anything else goes to CreateProcessW as a command line. Programs start minimised and are not
 * waited for; RemoveFile deletes one file, and music is left to MciMusic.
 */
#include "platform/win32/system/programs.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
#include <shellapi.h>
// clang-format on

#include "core/text.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {

bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool Matches(const std::wstring& exe, const std::wstring& wanted) {
    if (SameNoCase(exe, wanted)) return true;
    // Without an extension the name still means the program: "notepad" for "notepad.exe".
    const std::wstring_view bare = WithoutExe(exe);
    return bare.size() != exe.size() && SameNoCase(bare, wanted);
}

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A missing path or a folder is not a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
    const std::wstring tail(suffix);
    // Compares only the last units: "TOOL.EXE" against ".exe" compares ".EXE" with ".exe",
    // ignoring case.
    return s.size() >= tail.size() && SameNoCase(std::wstring_view(s).substr(s.size() - tail.size()), tail);
}

bool StartProcess(const wchar_t* application, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    // Applies to programs that honour the show state given at their start.
    startup.wShowWindow = SW_SHOWMINIMIZED;
    PROCESS_INFORMATION info{};
    // The command line is taken by value because CreateProcessW may write into its buffer; no
    // handles are inherited.
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // Both handles are closed at once: the process runs on, unwatched.
    const OwnedHandle thread(info.hThread), process(info.hProcess);
    return true;
}

bool OpenDocument(const std::wstring& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The shell finishes its work before returning, and shows no error dialog of its own.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = path.c_str();
    info.nShow = SW_SHOWMINIMIZED;
    return ShellExecuteExW(&info) != FALSE;
}

}  // namespace

bool Win32Programs::EndProcesses(const std::string& name) {
    const std::wstring wanted = Widen(name);
    if (wanted.empty()) return false;
    const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const DWORD self = GetCurrentProcessId();
    bool ended = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // Same walk as KillProcessesNamed: this process and id 0 are skipped, and processes that
        // cannot be opened are passed over.
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        if (!Matches(entry.szExeFile, wanted)) continue;
        const OwnedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process && TerminateProcess(process.get(), 1)) ended = true;
    }
    return ended;
}

bool Win32Programs::Run(const std::string& commandLine) {
    const std::wstring text = Widen(commandLine);
    if (text.empty()) return false;
    // A path such as C:\Program Files\Foo\foo.exe, started as a bare command line, would be tried as
    // C:\Program.exe first: a text that names a file is started as that file.
    if (IsExistingFile(text)) {
        if (EndsWithNoCase(text, L".exe") || EndsWithNoCase(text, L".com"))
            return StartProcess(text.c_str(), L"\"" + text + L"\"");
        // Any other existing file, such as a .txt or a .bat, goes to the program Windows
        // associates with it.
        return OpenDocument(text);
    }
    // For example "notepad C:\a.txt": CreateProcessW splits and searches it.
    return StartProcess(nullptr, text);
}

bool Win32Programs::RemoveFile(const std::string& path) {
    const std::wstring wide = Widen(path);
    // An empty path fails at once; DeleteFileW does not remove folders.
    return !wide.empty() && DeleteFileW(wide.c_str()) != FALSE;
}

}  // namespace tavro::win32

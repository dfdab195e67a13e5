// Runtime operations on programs, files, audio and the clock.
#include "platform/win32/system/services.h"
// After windows.h, which services.h brings in.
#include <mmsystem.h>
#include <objbase.h>
#include <shellapi.h>

#include "core/datetime.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/music.h"
#include "platform/win32/system/privilege.h"

namespace tavro::win32 {

namespace {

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

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* suffix) {
    const std::wstring tail(suffix);
    return s.size() >= tail.size() &&
           CompareStringOrdinal(s.c_str() + s.size() - tail.size(), static_cast<int>(tail.size()), tail.c_str(),
                                static_cast<int>(tail.size()), TRUE) == CSTR_EQUAL;
}

bool StartProcess(const wchar_t* application, std::wstring commandLine, bool wait, int showMode) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(ShowCommand(showMode));
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    const OwnedHandle thread(info.hThread), process(info.hProcess);
    if (wait) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

bool OpenDocument(const std::wstring& path, bool wait, int showMode) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | (wait ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpFile = path.c_str();
    info.nShow = ShowCommand(showMode);
    if (!ShellExecuteExW(&info)) return false;
    const OwnedHandle process(info.hProcess);
    if (process) WaitForSingleObject(process.get(), INFINITE);
    return true;
}

// --- music: one MCI device, replayed from its notification until the program ends ---

constexpr wchar_t kMusicAlias[] = L"tavro_music";

struct MusicState {
    HWND notifyWindow = nullptr;
    bool open = false;
    int remaining = 0;  // plays still to come after the current one; -1 for ever
};
MusicState g_music;  // window thread only, like every MCI call here

// winmm, with what it pulls in, is loaded when music is first played, not at every start.
MCIERROR SendMci(const wchar_t* command, wchar_t* answer, UINT answerLength, HWND notify) {
    using SendStringFn = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
    static const auto send = SystemFunction<SendStringFn>(L"winmm.dll", "mciSendStringW");
    return send ? send(command, answer, answerLength, notify) : MCIERR_INTERNAL;
}

bool Mci(const std::wstring& command, HWND notify = nullptr) {
    return SendMci(command.c_str(), nullptr, 0, notify) == 0;
}

LRESULT CALLBACK MusicWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        // Nothing thrown may cross back into the system's code that called this.
        try {
            if (wParam == MCI_NOTIFY_SUCCESSFUL && g_music.open && g_music.remaining != 0) {
                if (g_music.remaining > 0) --g_music.remaining;
                Mci(std::wstring(L"seek ") + kMusicAlias + L" to start");
                Mci(std::wstring(L"play ") + kMusicAlias + L" notify", window);
            }
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MusicWindow() {
    if (g_music.notifyWindow) return g_music.notifyWindow;
    static const wchar_t kClass[] = L"TavroMusicNotify";
    WNDCLASSW wc{};
    wc.lpfnWndProc = MusicWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    g_music.notifyWindow =
        CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    return g_music.notifyWindow;
}

}  // namespace

bool Win32RunProgram(const std::string& commandLine, bool wait, int showMode) {
    const std::wstring text = Widen(commandLine);
    if (text.empty()) return false;
    // A path such as C:\Program Files\Foo\foo.exe, started as a bare command line, would be tried as
    // C:\Program.exe first: a text that names a file is started as that file.
    if (IsExistingFile(text)) {
        if (EndsWithNoCase(text, L".exe") || EndsWithNoCase(text, L".com"))
            return StartProcess(text.c_str(), L"\"" + text + L"\"", wait, showMode);
        return OpenDocument(text, wait, showMode);
    }
    return StartProcess(nullptr, text, wait, showMode);
}

bool Win32DeleteFile(const std::string& path) {
    const std::wstring wide = Widen(path);
    return !wide.empty() && DeleteFileW(wide.c_str()) != FALSE;
}

bool Win32PlayMusic(int count, const std::string& file) {
    const std::wstring path = Widen(file);
    // The path goes into an MCI command between quotes; a quote inside it could end the path early.
    if (path.empty() || path.find(L'"') != std::wstring::npos || count == 0 || count < -1) return false;
    Win32StopMusic();
    HWND notify = MusicWindow();
    if (!notify) return false;
    if (!Mci(L"open \"" + path + L"\" type mpegvideo alias " + kMusicAlias)) return false;
    g_music.open = true;
    g_music.remaining = count == -1 ? -1 : count - 1;
    if (!Mci(std::wstring(L"play ") + kMusicAlias + L" notify", notify)) {
        Win32StopMusic();
        return false;
    }
    return true;
}

void Win32StopMusic() {
    if (!g_music.open) return;
    g_music.open = false;
    g_music.remaining = 0;
    Mci(std::wstring(L"close ") + kMusicAlias);
}

std::int64_t Win32MonotonicMs() {
    return static_cast<std::int64_t>(GetTickCount64());
}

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
    static const auto coInitializeEx = SystemFunction<CoInitializeExFn>(L"ole32.dll", "CoInitializeEx");
    static const auto coUninitialize = SystemFunction<CoUninitializeFn>(L"ole32.dll", "CoUninitialize");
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
    info.nShow = SW_HIDE;
    std::optional<unsigned long> result;
    // A "no" at the consent prompt fails here with ERROR_CANCELLED.
    if (ShellExecuteExW(&info) && info.hProcess) {
        const OwnedHandle process(info.hProcess);
        DWORD code = 0;
        if (WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process.get(), &code))
            result = code;
    }
    if (com) coUninitialize();
    return result;
}

namespace sys {
std::string MusicMode() {
    if (!g_music.open) return {};
    wchar_t mode[64] = {};
    if (SendMci((std::wstring(L"status ") + kMusicAlias + L" mode").c_str(), mode, 64, nullptr) != 0) return {};
    return Narrow(mode);
}
}  // namespace sys

}  // namespace tavro::win32

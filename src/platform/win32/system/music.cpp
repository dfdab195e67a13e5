// Music: one MCI device, replayed from its notification until the program ends.
#include "platform/win32/system/music.h"

#include "platform/win32/system/services.h"
// After windows.h, which services.h brings in.
#include <mmsystem.h>

#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {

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

namespace sys {

std::string MusicMode() {
    if (!g_music.open) return {};
    wchar_t mode[64] = {};
    if (SendMci((std::wstring(L"status ") + kMusicAlias + L" mode").c_str(), mode, 64, nullptr) != 0) return {};
    return Narrow(mode);
}
}  // namespace sys

}  // namespace tavro::win32

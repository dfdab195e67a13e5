#include "platform/win32/system/music.h"

#include <mmsystem.h>

#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {

// winmm, with what it pulls in, is loaded when music is first played, not at every start.
MCIERROR SendMci(const wchar_t* command, HWND notify) {
    using SendStringFn = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
    static const auto send = SystemFunction<SendStringFn>(L"winmm.dll", "mciSendStringW");
    return send ? send(command, nullptr, 0, notify) : MCIERR_INTERNAL;
}

bool Mci(const std::wstring& command, HWND notify = nullptr) {
    return SendMci(command.c_str(), notify) == 0;
}

}  // namespace

MciMusic::~MciMusic() {
    Stop();
    if (notifyWindow_) DestroyWindow(notifyWindow_);
}

LRESULT CALLBACK MciMusic::NotifyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        auto* self = reinterpret_cast<MciMusic*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Nothing thrown may cross back into the system's code that called this.
        try {
            // Played to its end: from the start again.
            if (self && wParam == MCI_NOTIFY_SUCCESSFUL && self->open_) {
                Mci(std::wstring(L"seek ") + kMusicAlias + L" to start");
                Mci(std::wstring(L"play ") + kMusicAlias + L" notify", window);
            }
        } catch (...) {
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MciMusic::NotifyWindow() {
    if (notifyWindow_) return notifyWindow_;
    static const wchar_t kClass[] = L"TavroMusicNotify";
    WNDCLASSW wc{};
    wc.lpfnWndProc = NotifyProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);  // fails harmlessly when already registered
    notifyWindow_ =
        CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (notifyWindow_) SetWindowLongPtrW(notifyWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return notifyWindow_;
}

bool MciMusic::Play(const std::string& file) {
    const std::wstring path = Widen(file);
    // The path goes into an MCI command between quotes; a quote inside it could end the path early.
    if (path.empty() || path.find(L'"') != std::wstring::npos) return false;
    Stop();
    HWND notify = NotifyWindow();
    if (!notify) return false;
    if (!Mci(L"open \"" + path + L"\" type mpegvideo alias " + kMusicAlias)) return false;
    open_ = true;
    if (!Mci(std::wstring(L"play ") + kMusicAlias + L" notify", notify)) {
        Stop();
        return false;
    }
    return true;
}

void MciMusic::Stop() {
    if (!open_) return;
    open_ = false;
    Mci(std::wstring(L"close ") + kMusicAlias);
}

}  // namespace tavro::win32

#include "platform/win32/system/tray.h"

#include <shellapi.h>

#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {

// Copies `text` into a fixed field, cut on a character boundary (never half a surrogate pair).
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0 && n < text.size() && IS_HIGH_SURROGATE(text[n - 1])) --n;
    text.copy(field, n);
    field[n] = L'\0';
}

// How long a balloon stays, where Windows lets the program say.
constexpr UINT kBalloonMs = 5000;

NOTIFYICONDATAW IconOf(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = kTrayIconId;
    return data;
}

}  // namespace

bool ShellNotificationArea::AddIcon(HWND window, HICON icon, const std::string& tip) {
    NOTIFYICONDATAW data = IconOf(window);
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon;
    CopyField(data.szTip, Widen(tip));
    bool added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    // A refusal can also mean that the taskbar has the icon already (a "TaskbarCreated" from a taskbar that kept
    // its icons) or took it after a late answer: then it takes a change of it.
    if (!added) added = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (!added) return false;
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
}

void ShellNotificationArea::RemoveIcon(HWND window) {
    NOTIFYICONDATAW data = IconOf(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

bool ShellNotificationArea::ShowBalloon(HWND window, const std::string& title, const std::string& text) {
    if (!window) return false;
    NOTIFYICONDATAW data = IconOf(window);
    data.uFlags = NIF_INFO;
    CopyField(data.szInfoTitle, Widen(title));
    CopyField(data.szInfo, Widen(text));
    data.dwInfoFlags = NIIF_INFO;
    data.uTimeout = kBalloonMs;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace tavro::win32

// The tray icon on Win32: adding it, taking it away, and the balloons it shows.
#pragma once

#include <windows.h>

#include <string>

namespace tavro::win32 {

constexpr UINT kTrayIconId = 1;
// What the taskbar sends the icon's window for the icon's events (NOTIFYICON_VERSION_4: the event in LOWORD(lParam)).
constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// False when the taskbar does not have the icon: there is none to take it, or it refused (the icon comes back on the
// "TaskbarCreated" message).
bool AddTrayIcon(HWND window, HICON icon, const std::string& tip);
void RemoveTrayIcon(HWND window);
// `icon`: 0 none, 1 information, 2 warning, 3 error.
bool ShowTrayBalloon(HWND window, const std::string& title, const std::string& text, int icon, int timeoutSeconds);

}  // namespace tavro::win32

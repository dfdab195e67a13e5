// The tray icon on Windows: the taskbar's notification area, where the icon is added, taken away and shows its
// balloons.
#pragma once

#include <windows.h>

#include <string>

namespace tavro::win32 {

constexpr UINT kTrayIconId = 1;
// What the taskbar sends the icon's window for the icon's events (NOTIFYICON_VERSION_4: the event in LOWORD(lParam)).
constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// The notification area as the window uses it.
class NotificationArea {
public:
    virtual ~NotificationArea() = default;
    // False when the taskbar does not have the icon: there is none to take it, or it refused (the icon comes back on
    // the "TaskbarCreated" message).
    virtual bool AddIcon(HWND window, HICON icon, const std::string& tip) = 0;
    virtual void RemoveIcon(HWND window) = 0;
    // An information balloon at the icon, shown for a few seconds; false where there is no icon.
    virtual bool ShowBalloon(HWND window, const std::string& title, const std::string& text) = 0;
};

// The taskbar's own, through Shell_NotifyIconW.
class ShellNotificationArea final : public NotificationArea {
public:
    bool AddIcon(HWND window, HICON icon, const std::string& tip) override;
    void RemoveIcon(HWND window) override;
    bool ShowBalloon(HWND window, const std::string& title, const std::string& text) override;
};

}  // namespace tavro::win32

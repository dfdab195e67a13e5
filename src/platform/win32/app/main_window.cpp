#include "platform/win32/app/main_window.h"

#include <commctrl.h>

#include "app/lifecycle.h"
#include "app/waits.h"
#include "core/layout.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/running_copy.h"

namespace tavro::win32 {

using parts::Index;

namespace parts {

std::wstring WindowText(HWND h) {
    int n = GetWindowTextLengthW(h);
    if (n <= 0) return {};
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(h, text.data(), n + 1);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace parts

MainWindow::MainWindow(const Capabilities& capabilities, NotificationArea& tray, DestroyedControlAlarm alarm)
    : WindowBase(capabilities, std::move(alarm)), tray_(tray) {
    for (const ControlSpec& spec : Layout()) slots_[Index(spec.name)].backColour = spec.backColour;
}

MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::Create(HINSTANCE instance) {
    instance_ = instance;
    hwnd_ = nullptr;
    if (!RegisterClasses()) return false;
    if (!CreateMainWindow()) return false;

    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // An elevated program would otherwise never hear that Explorer came back.
    ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);
    // Nor that the user started the program again, from an unelevated start.
    showRequest_ = RegisterWindowMessageW(kShowWindowMessage);
    ChangeWindowMessageFilterEx(hwnd_, showRequest_, MSGFLT_ALLOW, nullptr);

    MakeFonts();
    CreateControls();
    ApplyLayout(false);

    // The created event: its handler runs before the window is first shown and before the event loop.
    Gate().Input(&InitMainWindow);
    if (!hwnd_) return false;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // What is not part of the window the user waits for comes after it: the tray icon, which the taskbar's process
    // takes in two round trips to it, and the tooltip control, a window of its own that shows only when the
    // pointer rests on a cut value. Nothing before needs either: only closing the window asks for the icon.
    AddToTray();
    CreateTooltips();
    return true;
}

int MainWindow::Run() {
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    End();
    return static_cast<int>(msg.wParam);
}

// WM_NCDESTROY: from here on no control exists, and the window port says so when asked.
void MainWindow::Destroyed() {
    hwnd_ = nullptr;
    MarkDestroyed();
    for (Slot& slot : slots_) slot.hwnd = nullptr;
}

HWND MainWindow::ControlHandle(Ctl c) const {
    if (c == Ctl::MainWindow) return hwnd_;
    return Index(c) < slots_.size() ? slots_[Index(c)].hwnd : nullptr;
}

Ctl MainWindow::ControlOf(HWND child) const {
    const Ctl c = ControlOfId(GetDlgCtrlID(child));
    return c != Ctl::Count && slots_[Index(c)].hwnd == child ? c : Ctl::Count;
}

MainWindow::Slot* MainWindow::SlotOf(HWND child) {
    const Ctl c = ControlOf(child);
    return c == Ctl::Count ? nullptr : &slots_[Index(c)];
}

void MainWindow::AddToTray() {
    const UnitSpec& units = Units();
    if (!trayIcon_) trayIcon_.Reset(LoadIconSized(units.trayIcon, GetSystemMetrics(SM_CXSMICON)));
    // The taskbar's answer is what TrayIconShown tells from then on.
    trayIconShown_ = hwnd_ && tray_.AddIcon(hwnd_, trayIcon_.get(), units.trayTip);
}

void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
    // Owned by the main window even while it is hidden, which keeps the window from taking input meanwhile; the
    // box's own loop goes on dispatching the timers' ticks.
    RunNestedLoop([&] { MessageBoxW(hwnd_, Widen(text).c_str(), Widen(title).c_str(), MB_ICONINFORMATION | MB_OK); });
}

void MainWindow::ProcessPendingEvents() {
    // Only the timers and what other threads send: a click queued now stays queued until the handler that asked
    // for this has returned.
    RunNestedLoop([this] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    });
}

bool MainWindow::ShowTrayBalloon(const std::string& title, const std::string& text) {
    return tray_.ShowBalloon(hwnd_, title, text);
}

void MainWindow::Minimise() {
    if (hwnd_) ShowWindow(hwnd_, SW_MINIMIZE);
}

void MainWindow::Destroy() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void MainWindow::BringWaitToFront() {
    if (!hwnd_) return;
    // The box or dialog the handler waits in is owned by the window; without one, the window itself.
    HWND popup = GetLastActivePopup(hwnd_);
    HWND target = popup && popup != hwnd_ && IsWindowVisible(popup) ? popup : hwnd_;
    if (!IsWindowVisible(target)) return;
    SetForegroundWindow(target);
    FlashWindow(target, TRUE);
}

void MainWindow::RaiseWindow() {
    if (!hwnd_) return;
    if (IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    // Allowed: the start that asked for this handed its right to the foreground on.
    SetForegroundWindow(hwnd_);
}

void MainWindow::HoldInput(bool hold) {
    if (!hwnd_) return;
    if (hold) {
        const HWND focus = GetFocus();
        focusBeforeHold_ = focus && IsChild(hwnd_, focus) ? focus : nullptr;
        EnableWindow(hwnd_, FALSE);
    } else {
        EnableWindow(hwnd_, TRUE);
        // A disabled window loses the focus; give it back where the user left it.
        if (focusBeforeHold_ && IsWindow(focusBeforeHold_) && GetForegroundWindow() == hwnd_)
            SetFocus(focusBeforeHold_);
        focusBeforeHold_ = nullptr;
    }
}

}  // namespace tavro::win32

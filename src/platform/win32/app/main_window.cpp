#include "platform/win32/app/main_window.h"

#include <commctrl.h>

#include "app/lifecycle.h"
#include "core/layout.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/running_copy.h"
#include "platform/win32/system/services.h"
#include "platform/win32/system/tray.h"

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

MainWindow::MainWindow(SettingsStore& settings, System& system, RuntimeActions actions, RuntimeHooks hooks,
                       DestroyedControlAlarm alarm)
    : WindowBase(std::move(alarm)),
      system_(system),
      runtime_(std::move(hooks)),
      acting_(runtime_, std::move(actions)),
      gate_(*this, settings, acting_, system, State(), *this) {
    runtime_.Attach(*this, *this);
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
    AddToTray();

    // The created event: its handler runs before the window is first shown and before the event loop.
    gate_.Input(&InitMainWindow);
    if (!hwnd_) return false;
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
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

void MainWindow::StopMusic() {
    Win32StopMusic();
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
    runtime_.AddTrayIcon(trayIcon_.get(), units.trayTip);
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

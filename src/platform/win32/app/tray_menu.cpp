// The tray icon's menu: a wait, as every popup menu of Windows is.
#include "app/waits.h"
#include "core/layout.h"
#include "platform/win32/app/main_window.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/app/control_ids.h"

namespace tavro::win32 {

void MainWindow::ShowMenu(Ctl menu) {
    HWND window = hwnd_;
    if (!window) return;
    const OwnedMenu popup(CreatePopupMenu());
    if (!popup) return;
    for (const ControlSpec& spec : Layout()) {
        if (spec.kind == Kind::MenuItem && spec.parent == menu)
            AppendMenuW(popup.get(), MF_STRING, static_cast<UINT_PTR>(ControlId(spec.name)),
                        Widen(spec.caption).c_str());
    }
    POINT pt;
    GetCursorPos(&pt);
    // Without this the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The choice comes back as WM_COMMAND, so its handler runs from the event loop, after this one has returned.
    RunNestedLoop([&] { return TrackPopupMenuEx(popup.get(), align | TPM_RIGHTBUTTON, pt.x, pt.y, window, nullptr); });
    PostMessageW(window, WM_NULL, 0, 0);
}

}  // namespace tavro::win32

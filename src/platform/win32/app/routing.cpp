// Message routing: every message of the window reaches the event gate, which decides whether and when its handler
// runs. Nothing thrown may cross back into the system's code that called the window procedure.
#include "platform/win32/app/main_window.h"
// After windows.h, which main_window.h brings in.
#include <commctrl.h>
#include <shellapi.h>

#include "app/routes.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/system/tray.h"
#include "scheduler/scheduler.h"

namespace tavro::win32 {
LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
        return self->Handle(message, wParam, lParam);
    } catch (...) {
        // A handler that failed on its own (out of memory, say) has stopped where it failed; the window goes on.
        return 0;
    }
}

LRESULT CALLBACK MainWindow::LabelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR self) {
    try {
        if (message == WM_LBUTTONDOWN) {
            reinterpret_cast<MainWindow*>(self)->Gate().Input(&ShowAdvancedNotice);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, LabelProcedure, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_TIMER:
            // Any program on the desktop can post a WM_TIMER. Only the ids of the window's own system timers count,
            // and they pass the same check as the timers' own ticks (a timer of whole seconds ticks once a second).
            if (TimerOfSystemId(wParam) != Ctl::Count) {
                Tick(wParam);
                return 0;
            }
            break;
        case kTrayCallbackMessage:
            // One event per physical action: NIN_SELECT after a left click, NIN_KEYSELECT from the keyboard,
            // WM_CONTEXTMENU after a right click. The raw button messages that come with them raise nothing.
            switch (LOWORD(lParam)) {
                case NIN_SELECT:
                case NIN_KEYSELECT:
                case WM_CONTEXTMENU:
                    Gate().TrayActivated();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            return ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), false);
        case WM_CTLCOLOREDIT: {
            LRESULT brush = ColourControl(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
            if (brush) return brush;
            break;
        }
        case WM_SETCURSOR: {
            Slot* slot = SlotOf(reinterpret_cast<HWND>(wParam));
            if (slot && LOWORD(lParam) == HTCLIENT &&
                (SpecOf(ControlOfId(GetDlgCtrlID(slot->hwnd))).flags & kHandCursor)) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        }
        case WM_CLOSE:
            // Never the default: whether the window hides, closes or waits is the gate's to say.
            Gate().CloseRequest();
            return 0;
        case WM_QUERYENDSESSION:
            // Never hold up a shutdown or log-off, not even in the middle of a handler.
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) {
                Gate().SessionEnding();
                End();
            }
            return 0;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam);
            const RECT* r = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            Rescale();
            return 0;
        }
        case WM_DESTROY:
            tray_.RemoveIcon(hwnd);
            trayIconShown_ = false;
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            Destroyed();
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            if (message == showRequest_ && showRequest_) {
                Gate().ShowRequested();
                return 0;
            }
            if (message == taskbarCreated_ && taskbarCreated_) {
                // Explorer restarted: its new taskbar knows no icons yet.
                AddToTray();
                // A window hidden behind the icon the old taskbar had would have no way back: it goes to the taskbar.
                if (!trayIconShown_ && hwnd_ && !IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWMINNOACTIVE);
                return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MainWindow::Command(int id, int code) {
    const Ctl c = ControlOfId(id);
    if (c == Ctl::Count) return;
    if (code == CBN_SELCHANGE && c == Ctl::TaskKind) {
        Gate().Input(&UpdateTaskPrompt);
        return;
    }
    if (code != BN_CLICKED) return;  // also the code of a menu choice
    if (c == Ctl::ExitItem) {
        Gate().ExitRequest();
        return;
    }
    if (EventGate::Handler handler = ClickHandler(c)) Gate().Input(handler);
}

}  // namespace tavro::win32

// The Window port: every control's properties by name, read from and written to the native controls.
#include "platform/win32/app/main_window.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {

Value MainWindow::GetWidgetProperty(Ctl control, Prop property) {
    HWND h = ControlHandle(control);
    switch (property) {
        case Prop::Visible:
            if (!h) return std::int64_t{0};
            // The control's own flag: a control of a hidden window still counts as visible.
            return std::int64_t{(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) ? 1 : 0};
        case Prop::Text:
            return h ? Narrow(parts::WindowText(h)) : std::string();
        case Prop::Position:
            return h ? std::int64_t{GetWindowLongPtrW(h, GWLP_USERDATA)} : std::int64_t{0};
        case Prop::Ticked:
            return std::int64_t{h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0};
        case Prop::SelectedIndex:
            if (!h) return std::int64_t{-1};
            return std::int64_t{static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0))};
        default:
            break;
    }
    return std::int64_t{0};
}

void MainWindow::Repaint(Ctl control, bool text) {
    HWND h = ControlHandle(control);
    const Slot* slot =
        control != Ctl::MainWindow && parts::Index(control) < slots_.size() ? &slots_[parts::Index(control)] : nullptr;
    // A see-through label leaves its old text on screen unless what lies beneath is painted again; an opaque one
    // paints itself whole as its text is set.
    const bool label = slot && slot->hwnd && parts::IsLabel(SpecOf(control).kind);
    const bool selfPainting = label && slot->opaque;
    // Nothing is painted that nobody sees: a hidden window is painted whole when it is shown again.
    if (!h || !hwnd_ || !IsWindowVisible(hwnd_) || (selfPainting && text)) return;
    if (label && !selfPainting) {
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        RedrawWindow(hwnd_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
        InvalidateRect(h, nullptr, TRUE);
    }
}

void MainWindow::ShowTextColour(Ctl control) {
    Repaint(control, false);
}

void MainWindow::SetWidgetProperty(Ctl control, Prop property, const Value& value) {
    HWND h = ControlHandle(control);
    switch (property) {
        case Prop::Visible: {
            if (!h) return;
            bool show = AsInteger(value) != 0;
            if (control == Ctl::MainWindow) {
                ShowWindow(h, show ? (IsIconic(h) ? SW_RESTORE : SW_SHOW) : SW_HIDE);
            } else {
                ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
            }
            return;
        }
        case Prop::Text: {
            if (!h) return;
            std::wstring text = Widen(AsText(value));
            // The clock rewrites some captions every second with what they already show; spare the repaint.
            if (control != Ctl::MainWindow && text == parts::WindowText(h)) return;
            SetWindowTextW(h, text.c_str());
            Repaint(control, true);
            return;
        }
        case Prop::Position: {
            if (!h) return;
            const auto position = static_cast<LONG_PTR>(AsInteger(value));
            if (SetWindowLongPtrW(h, GWLP_USERDATA, position) != position && IsWindowVisible(hwnd_))
                InvalidateRect(h, nullptr, FALSE);
            return;
        }
        case Prop::Ticked: {
            if (!h) return;
            bool ticked = AsInteger(value) != 0;
            const ControlSpec& spec = SpecOf(control);
            if (ticked && spec.kind == Kind::RadioButton) {
                // Selecting one button of the group clears the others, as a click does.
                for (const ControlSpec& other : Layout()) {
                    if (other.kind == Kind::RadioButton && other.parent == spec.parent && other.name != control)
                        SendMessageW(slots_[parts::Index(other.name)].hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
                }
            }
            SendMessageW(h, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
            return;
        }
        case Prop::SelectedIndex:
            if (h) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(AsInteger(value)), 0);
            return;
        default:
            return;
    }
}

}  // namespace tavro::win32

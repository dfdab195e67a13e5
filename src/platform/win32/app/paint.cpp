// What the window paints itself: the gradient progress bar, the group boxes' captions, the value labels, and the
// colours of the controls that have their own.
#include "platform/win32/app/main_window.h"
// After windows.h, which main_window.h brings in.
#include <commctrl.h>
#include <windowsx.h>

#include "core/fit.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {

namespace parts {

// The gradient progress bar: a bar filled left to right in proportion to its position (0..100), its colour
// running from blue to red across the full width so that a higher load shows redder.
LRESULT CALLBACK GradientProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
            LONG_PTR position = GetWindowLongPtrW(hwnd, GWLP_USERDATA);
            int inner = rc.right - 2;
            int filled = static_cast<int>(inner * position / 100);
            if (filled > 0) {
                TRIVERTEX v[2] = {};
                v[0].x = 1;
                v[0].y = 1;
                v[0].Red = 0x0000;
                v[0].Green = 0x8800;
                v[0].Blue = 0xff00;
                v[1].x = 1 + inner;
                v[1].y = rc.bottom - 1;
                v[1].Red = 0xff00;
                v[1].Green = 0x0000;
                v[1].Blue = 0x0000;
                GRADIENT_RECT r = {0, 1};
                const OwnedRegion clip(CreateRectRgn(1, 1, 1 + filled, rc.bottom - 1));
                SelectClipRgn(dc, clip.get());
                // gdi32's own, the one msimg32's GradientFill forwards to: one DLL fewer to load at start.
                GdiGradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
                SelectClipRgn(dc, nullptr);
            }
            const OwnedBrush frame(CreateSolidBrush(RGB(0, 128, 0)));
            FrameRect(dc, &rc, frame.get());
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace parts

LRESULT MainWindow::ColourControl(HDC dc, HWND child, bool edit) {
    const Ctl control = ControlOf(child);
    if (control == Ctl::Count) return 0;
    const Slot* slot = &slots_[parts::Index(control)];
    if (TextColourOf(control) != kNoColour) SetTextColor(dc, static_cast<COLORREF>(TextColourOf(control)));
    if (slot->backBrush) {
        SetBkColor(dc, static_cast<COLORREF>(slot->backColour));
        return reinterpret_cast<LRESULT>(slot->backBrush.get());
    }
    if (edit) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    const Kind kind = SpecOf(control).kind;
    if (parts::IsSeeThrough(kind) && !slot->opaque) {
        // What lies beneath (the window, a frame, the status bar strip) shows through, and overlapping controls all
        // show their text.
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Group boxes paint their own caption, in its given colour: not every button implementation asks the parent for
// the caption colour of a group box.
LRESULT CALLBACK MainWindow::GroupBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                               DWORD_PTR self) {
    if (message == WM_PAINT) {
        auto* me = reinterpret_cast<MainWindow*>(self);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        RECT frame = rc;
        frame.top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        // Nothing thrown may cross back into the system's code that called this: a caption that cannot be had is
        // left out.
        std::wstring caption;
        try {
            caption = parts::WindowText(hwnd);
        } catch (...) {
            caption.clear();
        }
        if (!caption.empty()) {
            SIZE size;
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            RECT text = {me->Scale(6), 0, me->Scale(6) + size.cx + me->Scale(4), tm.tmHeight};
            FillRect(dc, &text, GetSysColorBrush(COLOR_BTNFACE));
            const Colour given = me->TextColourOf(me->ControlOf(hwnd));
            COLORREF colour = given != kNoColour ? static_cast<COLORREF>(given) : GetSysColor(COLOR_WINDOWTEXT);
            SetTextColor(dc, IsWindowEnabled(hwnd) ? colour : GetSysColor(COLOR_GRAYTEXT));
            SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text,
                      DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, GroupBoxProcedure, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::ValueProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* me = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Nothing thrown may cross back into the system's code that called this.
    try {
        switch (message) {
            case WM_NCHITTEST: {
                // The mouse is the label's over its text, where its tooltip shows; elsewhere it passes to what lies
                // beneath, as over any label.
                POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                ScreenToClient(hwnd, &p);
                const Slot* slot = me ? me->SlotOf(hwnd) : nullptr;
                return slot && PtInRect(&slot->textBox, p) ? HTCLIENT : HTTRANSPARENT;
            }
            case WM_SETFONT:
                SetWindowLongPtrW(hwnd, parts::kValueFontSlot, static_cast<LONG_PTR>(wParam));
                if (me) me->FitValue(hwnd);
                if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
                return 0;
            case WM_GETFONT:
                return GetWindowLongPtrW(hwnd, parts::kValueFontSlot);
            case WM_SETTEXT: {
                const LRESULT set = DefWindowProcW(hwnd, message, wParam, lParam);
                if (me) me->FitValue(hwnd);
                return set;
            }
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT paints every pixel that is the label's to paint
            case WM_PAINT:
                if (me) {
                    me->PaintValue(hwnd);
                    return 0;
                }
                break;
            default:
                break;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MainWindow::FitValue(HWND label) {
    Slot* slot = SlotOf(label);
    const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(label, parts::kValueFontSlot));
    if (!slot || !font) return;
    const std::wstring text = parts::WindowText(label);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font);
    const auto widthOf = [dc](std::string_view part) {
        const std::wstring wide = Widen(std::string(part));
        SIZE size = {};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
        return static_cast<int>(size.cx);
    };
    const FittedLine line = FitToWidth(Narrow(text), slot->textBox.right - slot->textBox.left, widthOf);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    slot->shown = Widen(line.shown);
    slot->cut = line.cut;

    if (tooltip_) {
        // The whole text where the line shows less of it; no tip where it shows all.
        std::wstring tip = line.cut ? text : std::wstring();
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = label;
        tool.uId = parts::kValueTool;
        tool.lpszText = tip.data();
        SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // A label that paints its own background shows its new text by itself, as a static control does; the window
    // paints again beneath the others (Repaint).
    if (slot->opaque) InvalidateRect(label, nullptr, FALSE);
}

void MainWindow::PaintValue(HWND label) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(label, &ps);
    RECT client;
    GetClientRect(label, &client);
    // The colours and the background as for every label: the window's answer to WM_CTLCOLORSTATIC (none for a
    // see-through one).
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    if (brush) FillRect(dc, &client, brush);
    const Slot* slot = SlotOf(label);
    const auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(label, parts::kValueFontSlot));
    if (slot && font && !slot->shown.empty()) {
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        const RECT& box = slot->textBox;
        // The label's own line is at its top, beside its caption.
        const int top = LineTop(box.top, box.bottom, 0, metrics.tmHeight);
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutW(dc, box.left, top, ETO_CLIPPED, &box, slot->shown.c_str(), static_cast<UINT>(slot->shown.size()),
                    nullptr);
        SelectObject(dc, old);
    }
    EndPaint(label, &ps);
}

}  // namespace tavro::win32

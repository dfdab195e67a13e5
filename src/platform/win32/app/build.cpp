// Building the window from the layout table: one loop creates a native control for every row, and the layout is
// applied in layout pixels scaled to the window's DPI.
#include "platform/win32/app/main_window.h"
// After windows.h, which main_window.h brings in.
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <array>

#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/parts.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/res/resource.h"

namespace tavro::win32 {
namespace {

// The drop-down list of a combo box, below its closed height.
constexpr int kDropDownHeight = 120;

int IconResource(Icon icon) {
    switch (icon) {
        case Icon::A:
            return IDI_ICON_A;
        case Icon::B:
            return IDI_ICON_B;
        case Icon::C:
            return IDI_ICON_C;
        case Icon::D:
            return IDI_ICON_D;
        case Icon::None:
            break;
    }
    return 0;
}

UINT DpiOfWindow(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static auto fn = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (fn && hwnd) {
        UINT dpi = fn(hwnd);
        if (dpi) return dpi;
    }
    HDC dc = GetDC(nullptr);
    int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The manifest asks for per-monitor awareness; this covers programs started without it (the test builds).
void BecomeDpiAware() {
    using SetContextFn = BOOL(WINAPI*)(HANDLE);
    auto fn = reinterpret_cast<SetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
    if (fn) fn(reinterpret_cast<HANDLE>(-4));  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
}

HFONT MakeFont(const wchar_t* face, int height, bool underline) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

HICON MainWindow::LoadIconSized(Icon icon, int size) const {
    const int id = IconResource(icon);
    if (!id) return nullptr;
    return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

bool MainWindow::RegisterClasses() {
    // A class of the program's own is registered once, however many windows are made of it.
    const auto registered = [this](const wchar_t* name, WNDPROC procedure, int extraBytes, HBRUSH background) {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = procedure;
        wc.cbWndExtra = extraBytes;
        wc.hInstance = instance_;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = background;
        wc.lpszClassName = name;
        return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    };
    return registered(parts::kGradientClass, parts::GradientProcedure, 0, nullptr) &&
           registered(parts::kValueClass, &MainWindow::ValueProcedure, sizeof(LONG_PTR) /* the font */, nullptr) &&
           registered(parts::kMainClass, &MainWindow::Procedure, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
}

bool MainWindow::CreateMainWindow() {
    BecomeDpiAware();
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    const WindowSpec& spec = MainWindowSpec();
    dpi_ = DpiOfWindow(nullptr);
    bigIcon_.Reset(LoadIconSized(spec.icon, GetSystemMetrics(SM_CXICON)));
    smallIcon_.Reset(LoadIconSized(spec.icon, GetSystemMetrics(SM_CXSMICON)));

    // WM_NCCREATE sets hwnd_.
    CreateWindowExW(0, parts::kMainClass, Widen(spec.title).c_str(),
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, Scale(spec.left), Scale(spec.top),
                    Scale(spec.width), Scale(spec.height), nullptr, nullptr, instance_, this);
    if (!hwnd_) return false;
    const UINT actual = DpiOfWindow(hwnd_);
    if (actual != dpi_) {
        dpi_ = actual;
        SetWindowPos(hwnd_, nullptr, Scale(spec.left), Scale(spec.top), Scale(spec.width), Scale(spec.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    return true;
}

int MainWindow::Scale(int v) const {
    return MulDiv(v, static_cast<int>(dpi_), 96);
}

void MainWindow::MakeFonts() {
    // The Chinese system font at 9 points, the face every Chinese Windows has; the charset steers font matching
    // to a face that holds the Chinese glyphs where SimSun itself is missing.
    font_.Reset(MakeFont(L"宋体", -Scale(12), false));
    for (const ControlSpec& spec : Layout()) {
        if (!spec.font.face) continue;
        slots_[parts::Index(spec.name)].font.Reset(
            MakeFont(Widen(spec.font.face).c_str(), Scale(spec.font.height), spec.font.underline));
    }
}

void MainWindow::Rescale() {
    // The controls hold the old fonts until the new ones have been handed to them: a control must never be left
    // with a deleted font, which it would measure and paint with. The old ones go when this returns.
    OwnedFont oldFont = std::move(font_);
    std::array<OwnedFont, kControlCount> oldFonts;
    for (std::size_t i = 0; i < slots_.size(); ++i) oldFonts[i] = std::move(slots_[i].font);
    MakeFonts();
    ApplyLayout(true);
}

void MainWindow::CreateControls() {
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[parts::Index(spec.name)];
        int left = spec.left;
        int top = spec.top;
        if (spec.parent != Ctl::MainWindow) {
            const Slot& parent = slots_[parts::Index(spec.parent)];
            left += parent.logical.left;
            top += parent.logical.top;
        }
        slot.logical = {left, top, left + spec.width, top + spec.height};
    }
    // Where controls overlap, the one that has to show lies above (StackingOrder): a control that fills its rectangle
    // with WS_CLIPSIBLINGS leaves out whatever lies above it, so an edit box beneath a label lost its first digits.
    // Each child window is made beneath those made before it, so the controls are made from the topmost down, which
    // also gives the dialog keys their order: restacking sixty controls once made costs the start a noticeable while
    // under Wine.
    for (const Ctl name : StackingOrder()) {
        const ControlSpec& spec = SpecOf(name);
        Slot& slot = slots_[parts::Index(spec.name)];
        const int left = slot.logical.left, top = slot.logical.top;

        const wchar_t* cls = nullptr;
        // See-through controls must not clip each other: several overlap, and each one's text has to show.
        DWORD style = WS_CHILD | WS_VISIBLE | (parts::IsSeeThrough(spec.kind) ? 0 : WS_CLIPSIBLINGS);
        DWORD exStyle = 0;
        switch (spec.kind) {
            case Kind::GroupBox:
                cls = WC_BUTTONW;
                style |= BS_GROUPBOX;
                break;
            case Kind::PictureBox:
                cls = WC_STATICW;
                style |= SS_ICON | SS_CENTERIMAGE;
                break;
            case Kind::Label:
            case Kind::TransparentLabel:
                if (spec.flags & kValue) {
                    cls = parts::kValueClass;
                    break;
                }
                cls = WC_STATICW;
                // Labels laid out for one line clip a text too long for them instead of wrapping it out of sight.
                style |= (spec.height >= 27 ? SS_LEFT : SS_LEFTNOWORDWRAP) | SS_NOPREFIX |
                         ((spec.flags & kHandCursor) ? SS_NOTIFY : 0);
                break;
            case Kind::Edit:
                cls = WC_EDITW;
                style |= ES_LEFT | ES_AUTOHSCROLL | ((spec.flags & kDigitsOnly) ? ES_NUMBER : 0);
                if (!(spec.flags & kNoBorder)) exStyle |= WS_EX_CLIENTEDGE;
                break;
            case Kind::Button:
                cls = WC_BUTTONW;
                style |= BS_PUSHBUTTON;
                break;
            case Kind::RadioButton:
                cls = WC_BUTTONW;
                style |= BS_AUTORADIOBUTTON;
                break;
            case Kind::CheckBox:
                cls = WC_BUTTONW;
                style |= BS_AUTOCHECKBOX;
                break;
            case Kind::ComboBox:
                cls = WC_COMBOBOXW;
                // Editable, so that it can show a text that is none of its items ("选择方式").
                style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
                break;
            case Kind::ProgressBar:
                cls = parts::kGradientClass;
                break;
            case Kind::StatusBar:
                cls = STATUSCLASSNAMEW;
                style |= CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER;
                break;
            default:
                continue;  // timers, the dialog, the tray icon and the menu have no window of their own
        }
        if (spec.flags & kDisabled) style |= WS_DISABLED;
        if (spec.flags & kTabStop) style |= WS_TABSTOP;
        // Every control but the later buttons of a radio group starts a group, which closes the radio group.
        if (spec.kind != Kind::RadioButton || (spec.flags & kGroupStart)) style |= WS_GROUP;

        std::wstring caption = spec.kind == Kind::ComboBox ? std::wstring() : Widen(spec.caption ? spec.caption : "");
        // Made in its place at once: moving sixty controls afterwards costs the start a noticeable while under Wine.
        HWND h = CreateWindowExW(exStyle, cls, caption.c_str(), style, Scale(left), Scale(top), Scale(spec.width),
                                 LaidOutHeight(spec), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(spec.name))), instance_, this);
        slot.hwnd = h;
        if (!h) continue;
        if (spec.backColour != kNoColour)
            slot.backBrush.Reset(CreateSolidBrush(static_cast<COLORREF>(spec.backColour)));

        switch (spec.kind) {
            case Kind::GroupBox:
                SetWindowSubclass(h, GroupBoxProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
                break;
            case Kind::RadioButton:
            case Kind::CheckBox:
                // Visual styles paint these captions in the theme's colour; without them the colours given show.
                SetWindowTheme(h, L"", L"");
                break;
            case Kind::Edit:
                SendMessageW(h, EM_SETLIMITTEXT, spec.maxLength > 0 ? spec.maxLength : 0, 0);
                break;
            case Kind::ComboBox:
                for (const char* item : spec.items)
                    SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(item).c_str()));
                SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
                SetWindowTextW(h, Widen(spec.caption ? spec.caption : "").c_str());
                break;
            default:
                break;
        }
        if (spec.name == Ctl::AdvancedLink) SetWindowSubclass(h, LabelProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    FindOpaqueLabels();
}

// One tooltip control for the value labels, a tool over each one's text box: it shows a text cut to fit whole. It
// draws one line, however long (no maximum width is set). Made once the window shows: a window of its own, which
// nothing needs before the pointer rests on a value.
void MainWindow::CreateTooltips() {
    if (tooltip_ || !hwnd_) return;
    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
    if (!tooltip_) return;
    SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    for (const ControlSpec& spec : Layout()) {
        const Slot& slot = slots_[parts::Index(spec.name)];
        if (!(spec.flags & kValue) || !slot.hwnd) continue;
        // The values the window shows already: the whole text of one cut to fit.
        std::wstring tip = slot.cut ? parts::WindowText(slot.hwnd) : std::wstring();
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = slot.hwnd;
        tool.uId = parts::kValueTool;
        tool.rect = slot.textBox;
        tool.lpszText = tip.data();
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// A label that overlaps no other control, and lies on a plain background (the window, a frame's inside, the status
// bar's strip), looks the same drawn opaque, and then repaints itself alone when the clock rewrites it every second
// instead of having everything beneath it painted again.
void MainWindow::FindOpaqueLabels() {
    auto intersects = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    auto inside = [](const RECT& inner, const RECT& outer, int top) {
        return inner.left >= outer.left + 3 && inner.right <= outer.right - 3 && inner.top >= outer.top + top &&
               inner.bottom <= outer.bottom - 3;
    };
    constexpr int kFrameCaption = 14;  // a frame's caption and top line, in layout pixels
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[parts::Index(spec.name)];
        if (!parts::IsLabel(spec.kind) || !slot.hwnd || spec.backColour != kNoColour) continue;
        bool plain = true;
        for (const ControlSpec& other : Layout()) {
            const Slot& o = slots_[parts::Index(other.name)];
            if (other.name == spec.name || !o.hwnd || !intersects(slot.logical, o.logical)) continue;
            const bool background = other.kind == Kind::StatusBar ||
                                    (other.kind == Kind::GroupBox && inside(slot.logical, o.logical, kFrameCaption));
            if (!background) plain = false;
        }
        slot.opaque = plain;
    }
}

int MainWindow::LaidOutHeight(const ControlSpec& spec) const {
    // A combo box's window holds its drop-down list too, below its closed height.
    return Scale(spec.height) + (spec.kind == Kind::ComboBox ? Scale(kDropDownHeight) : 0);
}

Rect MainWindow::ScaledPlace(Ctl c) const {
    // As the control was made and moved: its corner and its size each scaled.
    const RECT& r = slots_[parts::Index(c)].logical;
    const int left = Scale(r.left), top = Scale(r.top);
    return Rect{left, top, left + Scale(r.right - r.left), top + Scale(r.bottom - r.top)};
}

void MainWindow::PlaceValues() {
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[parts::Index(spec.name)];
        if (!(spec.flags & kValue) || !slot.hwnd) continue;
        const Rect own = ScaledPlace(spec.name);
        const Rect box = TextBoxOf(spec.name, [this](Ctl c) { return ScaledPlace(c); });
        slot.textBox = {box.left - own.left, box.top - own.top, box.right - own.left, box.bottom - own.top};
        if (!tooltip_) continue;
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        tool.hwnd = slot.hwnd;
        tool.uId = parts::kValueTool;
        tool.rect = slot.textBox;
        SendMessageW(tooltip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void MainWindow::ApplyLayout(bool move) {
    // Before the fonts: a value label fits its text to its box when it is handed its font.
    PlaceValues();
    if (tooltip_) SendMessageW(tooltip_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[parts::Index(spec.name)];
        if (!slot.hwnd) continue;
        const RECT& r = slot.logical;
        if (move)
            MoveWindow(slot.hwnd, Scale(r.left), Scale(r.top), Scale(r.right - r.left), LaidOutHeight(spec), FALSE);
        if (spec.kind == Kind::ComboBox) {
            // The closed height follows the font; keep the box to the height it is laid out at.
            SendMessageW(slot.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(r.bottom - r.top) - 6);
        }
        SendMessageW(slot.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(slot.font ? slot.font.get() : font_.get()), FALSE);
        if (spec.kind == Kind::PictureBox) {
            OwnedIcon icon(LoadIconSized(spec.icon, Scale(std::min(spec.width, spec.height))));
            SendMessageW(slot.hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
            slot.icon = std::move(icon);
            // Setting an icon may resize the control to the icon; keep its laid-out size.
            MoveWindow(slot.hwnd, Scale(r.left), Scale(r.top), Scale(r.right - r.left), Scale(r.bottom - r.top), FALSE);
        }
    }
    if (move) InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace tavro::win32

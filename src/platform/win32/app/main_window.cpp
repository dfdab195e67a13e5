#include "platform/win32/app/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <uxtheme.h>
#undef DeleteFile

#include <algorithm>
#include <vector>

#include "core/handlers.h"
#include "core/layout.h"
#include "platform/win32/app/wide.h"
#include "platform/win32/res/resource.h"
#include "platform/win32/system/services.h"
#include "settings/ini.h"

namespace tavro::win32 {
namespace {

constexpr wchar_t kMainClass[] = L"TavroMainWindow";
constexpr wchar_t kGradientClass[] = L"TavroGradientBar";
constexpr int kFirstControlId = 2000;
// Timer ticks come this long after the whole second, so that a clock read in the tick is surely in the new second
// even where the system clock advances in steps of about 16 ms.
constexpr int kTickMargin = 30;
// The drop-down list of a combo box, below its closed height.
constexpr int kDropDownHeight = 120;

std::size_t Index(Ctl c) {
    return static_cast<std::size_t>(c);
}

bool IsLabel(Kind k) {
    return k == Kind::Label || k == Kind::TransparentLabel;
}

// Controls that draw no background of their own, so that what lies beneath and overlapping neighbours show
// through: labels, and the radio buttons, each of which reaches over the next one's circle.
bool IsSeeThrough(Kind k) {
    return IsLabel(k) || k == Kind::RadioButton;
}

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

HICON LoadIconSized(HINSTANCE instance, Icon icon, int size) {
    int id = IconResource(icon);
    if (!id) return nullptr;
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// The local clock's second counted from 1601, for telling whether two ticks fell into the same second.
std::int64_t LocalSecond() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<std::int64_t>(u.QuadPart / 10000000ULL);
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

std::wstring WindowText(HWND h) {
    int n = GetWindowTextLengthW(h);
    if (n <= 0) return {};
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(h, text.data(), n + 1);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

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
                HRGN clip = CreateRectRgn(1, 1, 1 + filled, rc.bottom - 1);
                SelectClipRgn(dc, clip);
                GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
                SelectClipRgn(dc, nullptr);
                DeleteObject(clip);
            }
            HBRUSH frame = CreateSolidBrush(RGB(0, 128, 0));
            FrameRect(dc, &rc, frame);
            DeleteObject(frame);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance, WNDPROC mainProcedure) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = GradientProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kGradientClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mainProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT MakeFont(const wchar_t* face, int height, bool underline) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, underline, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

Ctl TimerOfId(UINT_PTR id) {
    switch (id) {
        case 1:
            return Ctl::时钟定时;
        case 2:
            return Ctl::时钟提示;
        case 3:
            return Ctl::时钟当前时间;
        default:
            return Ctl::Count;
    }
}

}  // namespace

int ControlId(Ctl c) {
    return kFirstControlId + static_cast<int>(c);
}

UINT_PTR TimerId(Ctl timer) {
    switch (timer) {
        case Ctl::时钟定时:
            return 1;
        case Ctl::时钟提示:
            return 2;
        case Ctl::时钟当前时间:
            return 3;
        default:
            return 0;
    }
}

MainWindow::MainWindow(System& system, RuntimeActions actions) : system_(system), actions_(std::move(actions)) {
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[Index(spec.name)];
        slot.textColour = spec.textColour;
        slot.backColour = spec.backColour;
    }
}

MainWindow::~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    for (Slot& slot : slots_) {
        if (slot.backBrush) DeleteObject(slot.backBrush);
        if (slot.font) DeleteObject(slot.font);
        if (slot.icon) DestroyIcon(slot.icon);
    }
    if (font_) DeleteObject(font_);
    if (trayIcon_) DestroyIcon(trayIcon_);
    if (bigIcon_) DestroyIcon(bigIcon_);
    if (smallIcon_) DestroyIcon(smallIcon_);
}

bool MainWindow::Create(HINSTANCE instance) {
    instance_ = instance;
    BecomeDpiAware();
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    const WindowSpec& spec = MainWindowSpec();
    dpi_ = DpiOfWindow(nullptr);
    bigIcon_ = LoadIconSized(instance, spec.icon, GetSystemMetrics(SM_CXICON));
    smallIcon_ = LoadIconSized(instance, spec.icon, GetSystemMetrics(SM_CXSMICON));
    if (!RegisterClasses(instance, &MainWindow::Procedure)) return false;

    hwnd_ = CreateWindowExW(0, kMainClass, Widen(spec.title).c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, Scale(spec.left), Scale(spec.top),
                            Scale(spec.width), Scale(spec.height), nullptr, nullptr, instance, this);
    if (!hwnd_) return false;
    UINT actual = DpiOfWindow(hwnd_);
    if (actual != dpi_) {
        dpi_ = actual;
        SetWindowPos(hwnd_, nullptr, Scale(spec.left), Scale(spec.top), Scale(spec.width), Scale(spec.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    // An elevated program would otherwise never hear that Explorer came back.
    ChangeWindowMessageFilterEx(hwnd_, taskbarCreated_, MSGFLT_ALLOW, nullptr);

    MakeFonts();
    CreateControls();
    ApplyLayout();
    AddTrayIcon();

    // The created event: its handler runs before the window is first shown and before the event loop.
    Raise([](Context& ctx) { InitMainWindow(ctx); });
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
    Ended();
    return static_cast<int>(msg.wParam);
}

void MainWindow::Ended() {
    if (ended_) return;
    ended_ = true;
    ReleaseState(state_);
    Win32StopMusic();
}

HWND MainWindow::ControlHandle(Ctl c) const {
    if (c == Ctl::主窗口) return hwnd_;
    return Index(c) < slots_.size() ? slots_[Index(c)].hwnd : nullptr;
}

int MainWindow::Scale(int v) const {
    return MulDiv(v, static_cast<int>(dpi_), 96);
}

void MainWindow::MakeFonts() {
    if (font_) DeleteObject(font_);
    // The Chinese system font at 9 points, the face every Chinese Windows has; the charset steers font matching
    // to a face that holds the Chinese glyphs where SimSun itself is missing.
    font_ = MakeFont(L"宋体", -Scale(12), false);
    for (const ControlSpec& spec : Layout()) {
        if (!spec.font.face) continue;
        Slot& slot = slots_[Index(spec.name)];
        if (slot.font) DeleteObject(slot.font);
        slot.font = MakeFont(Widen(spec.font.face).c_str(), Scale(spec.font.height), spec.font.underline);
    }
}

void MainWindow::CreateControls() {
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[Index(spec.name)];
        int left = spec.left;
        int top = spec.top;
        if (spec.parent != Ctl::主窗口) {
            const Slot& parent = slots_[Index(spec.parent)];
            left += parent.logical.left;
            top += parent.logical.top;
        }
        slot.logical = {left, top, left + spec.width, top + spec.height};

        const wchar_t* cls = nullptr;
        // See-through controls must not clip each other: several overlap, and each one's text has to show.
        DWORD style = WS_CHILD | WS_VISIBLE | (IsSeeThrough(spec.kind) ? 0 : WS_CLIPSIBLINGS);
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
                cls = kGradientClass;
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
        HWND h =
            CreateWindowExW(exStyle, cls, caption.c_str(), style, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(spec.name))), instance_, nullptr);
        slot.hwnd = h;
        if (!h) continue;
        if (spec.backColour != kNoColour) slot.backBrush = CreateSolidBrush(static_cast<COLORREF>(spec.backColour));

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
        if (spec.name == Ctl::标签24) SetWindowSubclass(h, LabelProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    // The frames lie beneath what they hold, and the status bar beneath the labels that lie on it.
    for (const ControlSpec& spec : Layout()) {
        if (spec.kind == Kind::GroupBox || spec.kind == Kind::StatusBar) {
            SetWindowPos(slots_[Index(spec.name)].hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void MainWindow::ApplyLayout() {
    for (const ControlSpec& spec : Layout()) {
        Slot& slot = slots_[Index(spec.name)];
        if (!slot.hwnd) continue;
        const RECT& r = slot.logical;
        int height = Scale(r.bottom - r.top);
        if (spec.kind == Kind::ComboBox) height += Scale(kDropDownHeight);
        MoveWindow(slot.hwnd, Scale(r.left), Scale(r.top), Scale(r.right - r.left), height, FALSE);
        if (spec.kind == Kind::ComboBox) {
            // The closed height follows the font; keep the box to the height it is laid out at.
            SendMessageW(slot.hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Scale(r.bottom - r.top) - 6);
        }
        SendMessageW(slot.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(slot.font ? slot.font : font_), FALSE);
        if (spec.kind == Kind::PictureBox) {
            HICON icon = LoadIconSized(instance_, spec.icon, Scale(std::min(spec.width, spec.height)));
            SendMessageW(slot.hwnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
            if (slot.icon) DestroyIcon(slot.icon);
            slot.icon = icon;
            // Setting an icon may resize the control to the icon; keep its laid-out size.
            MoveWindow(slot.hwnd, Scale(r.left), Scale(r.top), Scale(r.right - r.left), Scale(r.bottom - r.top), FALSE);
        }
    }
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::AddTrayIcon() {
    const UnitSpec& units = Units();
    if (!trayIcon_) trayIcon_ = LoadIconSized(instance_, units.trayIcon, GetSystemMetrics(SM_CXSMICON));
    NOTIFYICONDATAW nid = {};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd_;
    nid.uID = kTrayIconId;
    nid.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP;
    nid.uCallbackMessage = kTrayCallbackMessage;
    nid.hIcon = trayIcon_;
    std::wstring tip = Widen(units.trayTip);
    lstrcpynW(nid.szTip, tip.c_str(), ARRAYSIZE(nid.szTip));
    trayAdded_ = Shell_NotifyIconW(NIM_ADD, &nid) != FALSE;
    nid.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &nid);
}

void MainWindow::RemoveTrayIcon() {
    NOTIFYICONDATAW nid = {};
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd_;
    nid.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &nid);
    trayAdded_ = false;
}

MainWindow::Slot* MainWindow::SlotOf(HWND child) {
    int id = GetDlgCtrlID(child) - kFirstControlId;
    if (id < 0 || id >= static_cast<int>(kControlCount)) return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(id)];
    return slot.hwnd == child ? &slot : nullptr;
}

LRESULT MainWindow::ColourControl(HDC dc, HWND child, bool edit) {
    Slot* slot = SlotOf(child);
    if (!slot) return 0;
    if (slot->textColour != kNoColour) SetTextColor(dc, static_cast<COLORREF>(slot->textColour));
    if (slot->backBrush) {
        SetBkColor(dc, static_cast<COLORREF>(slot->backColour));
        return reinterpret_cast<LRESULT>(slot->backBrush);
    }
    if (edit) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    int id = GetDlgCtrlID(child) - kFirstControlId;
    Kind kind = SpecOf(static_cast<Ctl>(id)).kind;
    if (IsSeeThrough(kind)) {
        // What lies beneath (the window, a frame, the status bar strip) shows through, and overlapping controls all
        // show their text.
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::LabelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                            DWORD_PTR self) {
    if (message == WM_LBUTTONDOWN) {
        reinterpret_cast<MainWindow*>(self)->Raise([](Context& ctx) { ShowAdvancedNotice(ctx); });
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, LabelProcedure, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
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
        std::wstring caption = WindowText(hwnd);
        if (!caption.empty()) {
            SIZE size;
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            RECT text = {me->Scale(6), 0, me->Scale(6) + size.cx + me->Scale(4), tm.tmHeight};
            FillRect(dc, &text, GetSysColorBrush(COLOR_BTNFACE));
            const Slot* slot = me->SlotOf(hwnd);
            COLORREF colour = slot && slot->textColour != kNoColour ? static_cast<COLORREF>(slot->textColour)
                                                                    : GetSysColor(COLOR_WINDOWTEXT);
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

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = hwnd_;
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_TIMER:
            if (wParam > kOwnTickOffset) {
                Tick(wParam - kOwnTickOffset, false);
            } else {
                Tick(wParam, true);
            }
            return 0;
        case kTrayCallbackMessage:
            // One event per physical action: NIN_SELECT after a left click, NIN_KEYSELECT from the keyboard,
            // WM_CONTEXTMENU after a right click. The raw button messages that come with them raise nothing.
            switch (LOWORD(lParam)) {
                case NIN_SELECT:
                case NIN_KEYSELECT:
                case WM_CONTEXTMENU:
                    Raise([](Context& ctx) { ShowTrayMenu(ctx); });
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
            if (slot && LOWORD(lParam) == HTCLIENT) {
                int id = GetDlgCtrlID(slot->hwnd) - kFirstControlId;
                if (SpecOf(static_cast<Ctl>(id)).flags & kHandCursor) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
            }
            break;
        }
        case WM_CLOSE: {
            Context ctx{*this, *this, system_, state_};
            if (HandleCloseRequest(ctx) && hwnd_) DestroyWindow(hwnd_);
            return 0;
        }
        case WM_QUERYENDSESSION:
            // Never hold up a shutdown or log-off, not even while closing only hides the window.
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) {
                Ended();
                if (hwnd_) DestroyWindow(hwnd_);
            }
            return 0;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam);
            const RECT* r = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            MakeFonts();
            ApplyLayout();
            return 0;
        }
        case WM_DESTROY:
            RemoveTrayIcon();
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            hwnd_ = nullptr;
            for (Slot& slot : slots_) slot.hwnd = nullptr;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            break;
        default:
            if (message == taskbarCreated_ && taskbarCreated_) {
                // Explorer restarted: its new taskbar knows no icons yet.
                AddTrayIcon();
                return 0;
            }
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MainWindow::Command(int id, int code) {
    int index = id - kFirstControlId;
    if (index < 0 || index >= static_cast<int>(kControlCount)) return;
    Ctl c = static_cast<Ctl>(index);
    if (code == CBN_SELCHANGE && c == Ctl::组合框1) {
        Raise([](Context& ctx) { UpdateTaskPrompt(ctx); });
        return;
    }
    if (code != BN_CLICKED) return;  // also the code of a menu choice
    switch (c) {
        case Ctl::按钮保存:
            Raise([](Context& ctx) { SaveSettings(ctx); });
            break;
        case Ctl::按钮3:
            Raise([](Context& ctx) { FillTargetWithNow(ctx); });
            break;
        case Ctl::按钮1:
            Raise([](Context& ctx) { BrowseTaskFile(ctx); });
            break;
        case Ctl::选择框7:
            Raise([](Context& ctx) { ShowAdvancedNotice(ctx); });
            break;
        case Ctl::菜单选项:
            Raise([](Context& ctx) { ShowMainWindow(ctx); });
            break;
        case Ctl::菜单退出:
            Raise([](Context& ctx) { ExitProgram(ctx); });
            break;
        default:
            break;
    }
}

MainWindow::TimerSlot* MainWindow::TimerOf(Ctl timer) {
    UINT_PTR id = TimerId(timer);
    return id ? &timers_[id - 1] : nullptr;
}

void MainWindow::ArmTimer(Ctl timer, bool first) {
    TimerSlot* t = TimerOf(timer);
    if (!t || !hwnd_) return;
    UINT_PTR id = TimerId(timer);
    if (t->period <= 0) {
        KillTimer(hwnd_, id + kOwnTickOffset);
        return;
    }
    std::int64_t delay = t->period;
    if (t->period % 1000 == 0) {
        // Keep the ticks just after the whole second, so a clock shown every second never skips or repeats one.
        SYSTEMTIME now;
        GetLocalTime(&now);
        delay = t->period - now.wMilliseconds + kTickMargin;
        // A timer just started first ticks about one period later, not within a few milliseconds.
        if (first && delay < t->period / 2) delay += 1000;
    }
    SetTimer(hwnd_, id + kOwnTickOffset, static_cast<UINT>(std::min<std::int64_t>(delay, 0x7FFFFFFF)), nullptr);
}

void MainWindow::Tick(UINT_PTR id, bool byHand) {
    Ctl timer = TimerOfId(id);
    TimerSlot* t = TimerOf(timer);
    if (!t) return;
    if (t->period <= 0) {
        if (!byHand) KillTimer(hwnd_, id + kOwnTickOffset);
        return;
    }
    // Ticks of one timer never overlap: a tick arriving while its handler waits in a nested loop (a message box)
    // is dropped, and the running tick re-arms the timer when it returns.
    if (t->inHandler) return;
    if (!byHand) {
        KillTimer(hwnd_, id + kOwnTickOffset);
        std::int64_t second = LocalSecond();
        if (t->period % 1000 == 0 && second == t->lastSecond) {
            ArmTimer(timer, false);  // came early, still in the second already handled
            return;
        }
        t->lastSecond = second;
    }
    t->inHandler = true;
    switch (timer) {
        case Ctl::时钟定时:
            Raise([](Context& ctx) { CheckSchedule(ctx); });
            break;
        case Ctl::时钟提示:
            Raise([](Context& ctx) { ShowReminderBalloon(ctx); });
            break;
        case Ctl::时钟当前时间:
            Raise([](Context& ctx) { ClockTick(ctx); });
            break;
        default:
            break;
    }
    t->inHandler = false;
    if (!byHand) ArmTimer(timer, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Window port

Value MainWindow::GetProperty(Ctl control, Prop property) {
    HWND h = ControlHandle(control);
    const Slot* slot = Index(control) < slots_.size() ? &slots_[Index(control)] : nullptr;
    switch (property) {
        case Prop::Visible:
            if (!h) return std::int64_t{0};
            // The control's own flag: a control of a hidden window still counts as visible.
            return std::int64_t{(GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) ? 1 : 0};
        case Prop::Text:
            if (control == Ctl::通用对话框1) return fileName_;
            return h ? Narrow(WindowText(h)) : std::string();
        case Prop::Period:
            if (const TimerSlot* t = TimerOf(control)) return t->period;
            return std::int64_t{0};
        case Prop::Position:
            return h ? std::int64_t{GetWindowLongPtrW(h, GWLP_USERDATA)} : std::int64_t{0};
        case Prop::FileName:
            return fileName_;
        case Prop::TextColour:
            return slot ? slot->textColour : kNoColour;
        case Prop::Ticked:
            return std::int64_t{h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0};
        case Prop::SelectedIndex:
            if (!h) return std::int64_t{-1};
            return std::int64_t{static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0))};
    }
    return std::int64_t{0};
}

void MainWindow::SetProperty(Ctl control, Prop property, const Value& value) {
    HWND h = ControlHandle(control);
    Slot* slot = control != Ctl::主窗口 && Index(control) < slots_.size() ? &slots_[Index(control)] : nullptr;
    bool label = slot && slot->hwnd && IsLabel(SpecOf(control).kind);
    // A transparent label leaves its old text on screen unless what lies beneath is painted again.
    auto repaint = [&] {
        if (!h) return;
        if (label) {
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
            RedrawWindow(hwnd_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        } else {
            InvalidateRect(h, nullptr, TRUE);
        }
    };
    switch (property) {
        case Prop::Visible: {
            if (!h) return;
            bool show = AsInteger(value) != 0;
            if (control == Ctl::主窗口) {
                ShowWindow(h, show ? (IsIconic(h) ? SW_RESTORE : SW_SHOW) : SW_HIDE);
            } else {
                ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
            }
            return;
        }
        case Prop::Text:
            if (control == Ctl::通用对话框1) {
                fileName_ = AsText(value);
                return;
            }
            if (!h) return;
            {
                std::wstring text = Widen(AsText(value));
                // The clock rewrites some captions every second with what they already show; spare the repaint.
                if (control != Ctl::主窗口 && text == WindowText(h)) return;
                SetWindowTextW(h, text.c_str());
            }
            repaint();
            return;
        case Prop::Period:
            if (TimerSlot* t = TimerOf(control)) {
                t->period = std::max<std::int64_t>(0, AsInteger(value));
                ArmTimer(control, true);
            }
            return;
        case Prop::Position: {
            if (!h) return;
            LONG_PTR position = static_cast<LONG_PTR>(std::clamp<std::int64_t>(AsInteger(value), 0, 100));
            if (SetWindowLongPtrW(h, GWLP_USERDATA, position) != position) InvalidateRect(h, nullptr, FALSE);
            return;
        }
        case Prop::FileName:
            fileName_ = AsText(value);
            return;
        case Prop::TextColour:
            if (!slot) return;
            slot->textColour = AsInteger(value);
            repaint();
            return;
        case Prop::Ticked: {
            if (!h) return;
            bool ticked = AsInteger(value) != 0;
            const ControlSpec& spec = SpecOf(control);
            if (ticked && spec.kind == Kind::RadioButton) {
                // Selecting one button of the group clears the others, as a click does.
                for (const ControlSpec& other : Layout()) {
                    if (other.kind == Kind::RadioButton && other.parent == spec.parent && other.name != control)
                        SendMessageW(slots_[Index(other.name)].hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
                }
            }
            SendMessageW(h, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
            return;
        }
        case Prop::SelectedIndex:
            if (h) SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(AsInteger(value)), 0);
            return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Runtime port

std::string MainWindow::ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);  // a long path: try again with room enough
    }
    std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    path.resize(slash);
    return Narrow(path);
}

std::string MainWindow::ReadIniValue(const std::string& file, const std::string& section, const std::string& key) {
    return ReadIniValueFromFile(file, section, key);
}

bool MainWindow::WriteIniValue(const std::string& file, const std::string& section, const std::string& key,
                               const std::string& text) {
    return WriteIniValueToFile(file, section, key, text);
}

bool MainWindow::FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DateTime MainWindow::Now() {
    if (actions_.now) return actions_.now();
    SYSTEMTIME st;
    GetLocalTime(&st);
    return DateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

std::int64_t MainWindow::MonotonicMs() {
    return static_cast<std::int64_t>(GetTickCount64());
}

bool MainWindow::SetSystemClock(const DateTime& t) {
    return actions_.setClock ? actions_.setClock(t) : Win32SetSystemClock(t);
}

void MainWindow::ShowMessage(const std::string& text, int flags, const std::string& title) {
    // Owned by the main window even while it is hidden; its modal loop goes on dispatching our timer ticks.
    MessageBoxW(hwnd_, Widen(text).c_str(), Widen(title).c_str(), static_cast<UINT>(flags));
}

void MainWindow::ProcessPendingEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the event loop
            break;
        }
        if (hwnd_ && IsDialogMessageW(hwnd_, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

namespace {

HKEY RootKey(int root) {
    return root == kHkeyLocalMachine ? HKEY_LOCAL_MACHINE : nullptr;
}

// "Software\...\Run\tavro" -> key "Software\...\Run", value "tavro".
bool SplitValuePath(const std::string& path, std::wstring& key, std::wstring& name) {
    std::wstring w = Widen(path);
    std::size_t slash = w.rfind(L'\\');
    if (slash == std::wstring::npos || slash + 1 >= w.size()) return false;
    key = w.substr(0, slash);
    name = w.substr(slash + 1);
    return true;
}

}  // namespace

bool MainWindow::WriteRegistryValue(int root, const std::string& path, const std::string& text) {
    HKEY rootKey = RootKey(root);
    std::wstring key, name;
    if (!rootKey || !SplitValuePath(path, key, name)) return false;
    HKEY h = nullptr;
    if (RegCreateKeyExW(rootKey, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    std::wstring data = Widen(text);
    LSTATUS status = RegSetValueExW(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                    static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    return status == ERROR_SUCCESS;
}

bool MainWindow::DeleteRegistryValue(int root, const std::string& path) {
    HKEY rootKey = RootKey(root);
    std::wstring key, name;
    if (!rootKey || !SplitValuePath(path, key, name)) return false;
    HKEY h = nullptr;
    if (RegOpenKeyExW(rootKey, key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return false;
    LSTATUS status = RegDeleteValueW(h, name.c_str());
    RegCloseKey(h);
    return status == ERROR_SUCCESS;
}

bool MainWindow::RunProgram(const std::string& commandLine, bool wait, int showMode) {
    return actions_.runProgram ? actions_.runProgram(commandLine, wait, showMode)
                               : Win32RunProgram(commandLine, wait, showMode);
}

bool MainWindow::DeleteFile(const std::string& path) {
    return actions_.deleteFile ? actions_.deleteFile(path) : Win32DeleteFile(path);
}

bool MainWindow::PlayMusic(int count, const std::string& file) {
    return actions_.playMusic ? actions_.playMusic(count, file) : Win32PlayMusic(count, file);
}

bool MainWindow::ShowOpenDialog(Ctl) {
    const UnitSpec& units = Units();
    // "name|pattern|name|pattern|" becomes the NUL-separated list the dialog takes, ending in two NULs.
    std::wstring filter = Widen(units.dialogFilter);
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    std::wstring dir = Widen(units.dialogInitialDir);
    DWORD attributes = GetFileAttributesW(dir.c_str());
    bool dirExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);

    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    // Without drive D: the dialog opens where it last was, or in the documents folder.
    ofn.lpstrInitialDir = dirExists ? dir.c_str() : nullptr;
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&ofn)) return false;
    fileName_ = Narrow(std::wstring(buffer.data()));
    return true;
}

void MainWindow::PopupMenu(Ctl, Ctl menu) {
    if (!hwnd_) return;
    HMENU popup = CreatePopupMenu();
    for (const ControlSpec& spec : Layout()) {
        if (spec.kind == Kind::MenuItem && spec.parent == menu)
            AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(ControlId(spec.name)), Widen(spec.caption).c_str());
    }
    POINT pt;
    GetCursorPos(&pt);
    // Without this the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(hwnd_);
    UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
    // The choice comes back as WM_COMMAND, so its handler runs from the event loop, after this one has returned.
    TrackPopupMenuEx(popup, align | TPM_RIGHTBUTTON, pt.x, pt.y, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
    DestroyMenu(popup);
}

void MainWindow::DestroyMainWindow(Ctl) {
    if (hwnd_) DestroyWindow(hwnd_);
}

std::uintptr_t MainWindow::MainWindowHandle(Ctl) {
    return reinterpret_cast<std::uintptr_t>(hwnd_);
}

}  // namespace tavro::win32

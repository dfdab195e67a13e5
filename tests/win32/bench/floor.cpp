// The floor of scripts/bench: the least a program with tavro's visible parts costs under Wine. One window of the
// main window's size and style, 60 static and edit controls with Chinese text, a tray icon, and three one-second
// timers that write the time into a label. Nothing else: no settings file, no echo, no facts, no painting of its
// own. Closing the window hides it, as a tray program does; the bench ends the process from outside.
// Built twice: with visual styles, as tavro.exe asks for them (floor.rc), and without them, the bare window of a
// program whose manifest asks for no common controls at all (floor-unthemed.rc, TAVRO_FLOOR_UNTHEMED).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>

namespace {

#ifdef TAVRO_FLOOR_UNTHEMED
constexpr wchar_t kClass[] = L"TavroBenchFloorUnthemed";
constexpr wchar_t kTitle[] = L"tavro bench floor unthemed";
#else
constexpr wchar_t kClass[] = L"TavroBenchFloor";
constexpr wchar_t kTitle[] = L"tavro bench floor";
#endif
constexpr UINT kTrayMessage = WM_APP + 1;
// tavro's main window in layout pixels (96 DPI), and the grid of controls inside it.
constexpr int kWidth = 459, kHeight = 330;
constexpr int kStatics = 40, kEdits = 20, kColumns = 6;

int g_dpi = 96;
HWND g_clock = nullptr;

int Scale(int v) {
    return MulDiv(v, g_dpi, 96);
}

void CreateControls(HWND window, HINSTANCE instance) {
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < kStatics + kEdits; ++i) {
        const bool edit = i >= kStatics;
        wchar_t text[32];
        std::swprintf(text, 32, edit ? L"编辑%d" : L"标签%d", i);
        const int x = 8 + (i % kColumns) * 74, y = 8 + (i / kColumns) * 26;
        HWND control = CreateWindowExW(edit ? WS_EX_CLIENTEDGE : 0, edit ? L"EDIT" : L"STATIC", text,
                                       WS_CHILD | WS_VISIBLE | (edit ? ES_AUTOHSCROLL | WS_TABSTOP : 0), Scale(x),
                                       Scale(y), Scale(70), Scale(22), window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(100 + i)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (i == 0) g_clock = control;
    }
}

void TrayIcon(HWND window, DWORD what) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = 1;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    std::wcscpy(data.szTip, kTitle);
    Shell_NotifyIconW(what, &data);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER: {
            SYSTEMTIME now;
            GetLocalTime(&now);
            wchar_t text[32];
            std::swprintf(text, 32, L"%02d:%02d:%02d", now.wHour, now.wMinute, now.wSecond);
            SetWindowTextW(g_clock, text);
            return 0;
        }
        case kTrayMessage:
            if (LOWORD(lParam) == WM_LBUTTONUP) ShowWindow(window, SW_SHOW);
            return 0;
        case WM_CLOSE:
            ShowWindow(window, SW_HIDE);
            return 0;
        case WM_DESTROY:
            TrayIcon(window, NIM_DELETE);
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    HDC screen = GetDC(nullptr);
    g_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc)) return 1;
    HWND window =
        CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, Scale(50),
                        Scale(50), Scale(kWidth), Scale(kHeight), nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    CreateControls(window, instance);
    TrayIcon(window, NIM_ADD);
    for (UINT_PTR id = 1; id <= 3; ++id) SetTimer(window, id, 1000, nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

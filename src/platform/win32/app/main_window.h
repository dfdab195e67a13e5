// The program's one window on Win32: built from the layout table, it is the Window port (controls by name and
// property), and it hands every event to the core's event gate, which raises the handler that owns it.
//
// Its jobs, one file each: main_window.cpp (life from creation to the end, message boxes, the tray icon),
// build.cpp (the controls from the layout table), paint.cpp (what it paints itself), timers.cpp (the three timers),
// window_port.cpp (properties), routing.cpp (messages to the gate), tray_menu.cpp and file_dialog.cpp. The
// notification area it puts its icon in is system/tray.cpp.
#pragma once

#include <windows.h>
#undef DeleteFile

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/window_base.h"
#include "core/layout.h"
#include "core/ports.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/system/tray.h"

namespace tavro::win32 {

// The id of a timer's system timer on the window, and back (Ctl::Count for any other id).
UINT_PTR TimerId(Ctl timer);
Ctl TimerOfSystemId(UINT_PTR id);

class MainWindow final : public WindowBase {
public:
    // `capabilities`: what the handlers reach beside the window; `tray`: where the window puts its tray icon;
    // `alarm`: told of a control used after the window went.
    MainWindow(const Capabilities& capabilities, NotificationArea& tray, DestroyedControlAlarm alarm);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the window with every control and the tray icon, raises the created event (InitMainWindow) and
    // shows the window. False when the window cannot be created.
    bool Create(HINSTANCE instance);
    // The event loop: returns once the main window has been destroyed, after the state has been released.
    int Run();

    HWND Handle() const { return hwnd_; }
    HWND ControlHandle(Ctl c) const;

    // The Window port's operations of the window as a whole.
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ProcessPendingEvents() override;
    void PopupTrayMenu() override { ShowMenu(Ctl::FileMenu); }  // tray_menu.cpp
    bool ShowTrayBalloon(const std::string& title, const std::string& text) override;
    bool TrayIconShown() override { return trayIconShown_; }
    void Minimise() override;
    void Destroy() override;

private:
    struct Slot {
        HWND hwnd = nullptr;
        Colour backColour = kNoColour;
        OwnedBrush backBrush;
        OwnedFont font;       // a font of its own, else the window's
        OwnedIcon icon;       // picture boxes
        RECT logical{};       // in layout pixels, relative to the window's client area
        bool opaque = false;  // a label that nothing else shows through or under: it paints its own background
        // Value labels: where their line may leave ink (TextBoxOf), in the label's own pixels, and what the line
        // shows of the text.
        RECT textBox{};
        std::wstring shown;
        bool cut = false;  // the line shows less than the text, which its tooltip shows whole
    };
    struct TimerSlot {
        std::int64_t lastSecond = -1;  // the local second of the last own tick
        UINT armedMs = 0;              // what the system timer runs at now; 0: not running
    };

    // GateHost
    void BringWaitToFront() override;
    void RaiseWindow() override;
    void HoldInput(bool hold) override;

    // file_dialog.cpp, tray_menu.cpp
    std::optional<std::string> ChooseFile() override;
    // The menu's items at the mouse pointer; a choice comes back as the window's WM_COMMAND, after this returns.
    void ShowMenu(Ctl menu);

    // build.cpp
    bool RegisterClasses();
    bool CreateMainWindow();
    HICON LoadIconSized(Icon icon, int size) const;
    void MakeFonts();
    void CreateControls();
    void CreateTooltips();
    void FindOpaqueLabels();
    // Fonts, icons and the combo boxes' heights for the window's DPI; with `move`, the places too (a DPI change).
    void ApplyLayout(bool move);
    // New fonts and places for a new DPI.
    void Rescale();
    int LaidOutHeight(const ControlSpec& spec) const;
    int Scale(int v) const;
    // The control's rectangle as the window has it at its DPI, relative to the client area.
    Rect ScaledPlace(Ctl c) const;
    // The value labels' text boxes and their tooltips' places, for the window's DPI.
    void PlaceValues();

    // paint.cpp
    static LRESULT CALLBACK GroupBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR self);
    LRESULT ColourControl(HDC dc, HWND child, bool edit);
    static LRESULT CALLBACK ValueProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // What the value label's line shows of its text in its font, and its tooltip.
    void FitValue(HWND label);
    void PaintValue(HWND label);

    // timers.cpp
    void ArmTimer(Ctl timer, bool first);
    void Tick(UINT_PTR id);
    TimerSlot* TimerOf(Ctl timer);

    // window_port.cpp
    Value GetWidgetProperty(Ctl control, Prop property) override;
    void SetWidgetProperty(Ctl control, Prop property, const Value& value) override;
    void ShowTextColour(Ctl control) override;
    void PeriodSet(Ctl timer) override { ArmTimer(timer, true); }
    // Paints the control again after a change, of its text or else of its colour.
    void Repaint(Ctl control, bool text);

    // routing.cpp
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LabelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code);

    // main_window.cpp
    void AddToTray();
    // The control whose native control `child` is; Ctl::Count for any other window.
    Ctl ControlOf(HWND child) const;
    Slot* SlotOf(HWND child);
    void Destroyed();

    NotificationArea& tray_;
    bool trayIconShown_ = false;
    HINSTANCE instance_ = nullptr;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    OwnedFont font_;
    HWND tooltip_ = nullptr;  // the value labels' tooltips; owned by the window, which destroys it with itself
    OwnedIcon trayIcon_;
    OwnedIcon bigIcon_;
    OwnedIcon smallIcon_;
    UINT taskbarCreated_ = 0;
    UINT showRequest_ = 0;  // a later start of the program for the same settings file
    HWND focusBeforeHold_ = nullptr;
    std::array<Slot, kControlCount> slots_{};
    std::array<TimerSlot, kTimerCount> timers_{};
};

}  // namespace tavro::win32

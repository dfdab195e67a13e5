// The program's one window on Win32: built from the layout table, it is both the Window port (controls by name and
// property) and the Runtime port, and it raises every handled event on the handler that owns it.
#pragma once

#include <windows.h>
#undef DeleteFile

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/ports.h"

namespace tavro::win32 {

// The runtime operations that act on the computer itself. The program leaves them empty and gets the system
// services and the local clock; a test build substitutes recorders and a settable clock.
struct RuntimeActions {
    std::function<DateTime()> now;
    std::function<bool(const DateTime&)> setClock;
    std::function<bool(const std::string&, bool, int)> runProgram;
    std::function<bool(const std::string&)> deleteFile;
    std::function<bool(int, const std::string&)> playMusic;
};

// The native id of a control or menu item (WM_COMMAND's id).
int ControlId(Ctl c);
// A WM_TIMER with this id is a tick requested from outside: it runs the handler of a running timer at once. The
// timer's own ticks come from the system timer TimerId + kOwnTickOffset, which keeps them on whole seconds.
UINT_PTR TimerId(Ctl timer);
constexpr UINT_PTR kOwnTickOffset = 0x100;

class MainWindow final : public Window, public Runtime {
public:
    MainWindow(System& system, RuntimeActions actions = {});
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
    ScheduleState& State() { return state_; }

    // Window
    Value GetProperty(Ctl control, Prop property) override;
    void SetProperty(Ctl control, Prop property, const Value& value) override;

    // Runtime
    std::string ProgramDirectory() override;
    std::string ReadIniValue(const std::string& file, const std::string& section, const std::string& key) override;
    bool WriteIniValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& text) override;
    bool FileExists(const std::string& path) override;
    DateTime Now() override;
    std::int64_t MonotonicMs() override;
    bool SetSystemClock(const DateTime& t) override;
    void ShowMessage(const std::string& text, int flags, const std::string& title) override;
    void ProcessPendingEvents() override;
    bool WriteRegistryValue(int root, const std::string& path, const std::string& text) override;
    bool DeleteRegistryValue(int root, const std::string& path) override;
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override;
    bool DeleteFile(const std::string& path) override;
    bool PlayMusic(int count, const std::string& file) override;
    bool ShowOpenDialog(Ctl dialog) override;
    void PopupMenu(Ctl window, Ctl menu) override;
    void DestroyMainWindow(Ctl window) override;
    std::uintptr_t MainWindowHandle(Ctl window) override;

private:
    struct Slot {
        HWND hwnd = nullptr;
        std::int64_t textColour = -1;
        std::int64_t backColour = -1;
        HBRUSH backBrush = nullptr;
        HFONT font = nullptr;  // a font of its own, else the window's
        HICON icon = nullptr;  // picture boxes
        RECT logical{};        // in layout pixels, relative to the window's client area
    };
    struct TimerSlot {
        std::int64_t period = 0;
        bool inHandler = false;
        std::int64_t lastSecond = -1;  // the local second of the last own tick
    };

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK LabelProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR self);
    static LRESULT CALLBACK GroupBoxProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                              DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void ApplyLayout();
    void MakeFonts();
    void AddTrayIcon();
    void RemoveTrayIcon();
    int Scale(int v) const;
    Slot* SlotOf(HWND child);
    LRESULT ColourControl(HDC dc, HWND child, bool edit);
    void Command(int id, int code);
    void Tick(UINT_PTR id, bool byHand);
    void ArmTimer(Ctl timer, bool first);
    TimerSlot* TimerOf(Ctl timer);
    void Ended();

    template <typename F>
    void Raise(F&& handler) {
        Context ctx{*this, *this, system_, state_};
        handler(ctx);
    }

    System& system_;
    RuntimeActions actions_;
    ScheduleState state_;
    HINSTANCE instance_ = nullptr;
    HWND hwnd_ = nullptr;
    UINT dpi_ = 96;
    HFONT font_ = nullptr;
    HFONT linkFont_ = nullptr;
    HICON trayIcon_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    UINT taskbarCreated_ = 0;
    bool trayAdded_ = false;
    bool ended_ = false;
    std::string fileName_;
    std::array<Slot, kControlCount> slots_{};
    std::array<TimerSlot, 3> timers_{};
};

}  // namespace tavro::win32

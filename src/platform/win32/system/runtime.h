// The Runtime port on Win32: the clock, message boxes, autostart, programs and files, the
// open-file dialog and the tray menu. The window-bound operations act on the window attached to it.
#pragma once

#include <windows.h>
#undef DeleteFile

#include <functional>
#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/win32/system/services.h"

namespace tavro::win32 {

// The steps of this runtime that a test build replaces with recorders; the program leaves them empty. (The
// operations every platform shares are replaced around the port, with RuntimeActions.)
struct RuntimeHooks {
    // The clock the helper's change is counted from.
    std::function<DateTime()> now;
    // The two steps of setting the clock: from this process, and, when that lacks the right, starting the helper
    // with a shell verb and waiting for its exit code (see Win32RunWithVerbAndWait; called on a worker thread, with
    // the checked helper's own path while it is held, see VerifiedFile).
    std::function<ClockAttempt(const DateTime&)> setClockHere;
    std::function<std::optional<unsigned long>(const std::wstring& verb, const std::wstring& file,
                                               const std::wstring& parameters)>
        runWithVerb;
    // The clock helper's file, in place of the one beside the program.
    std::wstring clockHelper;
    // Adds the tray icon to the taskbar (window, icon, tip); true when the taskbar has it.
    std::function<bool(HWND, HICON, const std::string&)> addTrayIcon;
};

// What the runtime asks of the window it serves.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The window that owns boxes, the dialog and the menu; nullptr before it is made and once it has gone.
    virtual HWND Handle() const = 0;
    // The open-file dialog, owned by the window: the chosen file, or nothing.
    virtual std::optional<std::string> ChooseFile() = 0;
    // The menu's items at the mouse pointer; a choice comes back as the window's WM_COMMAND, after this returns.
    virtual void ShowMenu(Ctl menu) = 0;
};

// The program's folder, without a trailing backslash; empty where Windows does not say. The program does not move
// while it runs: the folder is looked up once.
std::string ProgramDirectory();
// Where the settings file is: "config.ini" in the program's folder; empty where the folder is unknown.
std::string SettingsFilePath();

class Win32Runtime final : public Runtime {
public:
    explicit Win32Runtime(RuntimeHooks hooks = {});

    // The window that owns message boxes, the dialog and the menu, and whose OpenDialog gets the chosen file.
    void Attach(Window& window, WindowHost& host);
    // Adds the tray icon to the attached window, or adds it again for a new taskbar: the taskbar's answer is what
    // TrayIconShown tells from then on.
    void AddTrayIcon(HICON icon, const std::string& tip);
    // The window is going, and its icon with it.
    void RemoveTrayIcon();

    DateTime Now() override;
    std::int64_t MonotonicMs() override;
    bool SetSystemClock(const DateTime& t) override;
    void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) override;
    void ProcessPendingEvents() override;
    // Under the local machine's Run key where this user may write there, else under the user's; off: from both.
    bool SetStartWithSession(bool on) override;
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override;
    bool DeleteFile(const std::string& path) override;
    bool PlayMusic(int count, const std::string& file) override;
    bool ShowOpenDialog(Ctl dialog) override;
    void PopupMenu(Ctl window, Ctl menu) override;
    void DestroyMainWindow(Ctl window) override;
    bool TrayIconShown() override { return trayIconShown_; }
    void MinimiseMainWindow(Ctl window) override;

private:
    HWND MainWindow() const { return host_ ? host_->Handle() : nullptr; }
    bool SetClockThroughHelper(const DateTime& t);

    RuntimeHooks hooks_;
    Window* window_ = nullptr;
    WindowHost* host_ = nullptr;
    bool trayIconShown_ = false;
};

}  // namespace tavro::win32

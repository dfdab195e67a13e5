// The Runtime port on Linux: the clock through systemd-timedated, message boxes, the XDG autostart entry, programs, files and music, the open-file
// dialog and the tray menu. The window-bound operations act through the window's host.
#pragma once

#include <QDialog>
#include <QProcess>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"

namespace tavro::qt {

// What the runtime asks of the window it serves.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The window that owns boxes and dialogs; nullptr once it has gone.
    virtual QWidget* Owner() = 0;
    // Shows `dialog` and waits until it is done, the window taking no input meanwhile, as under a modal box. False
    // when the window went first.
    virtual bool WaitOn(QDialog& dialog) = 0;
    // The open-file dialog, owned by the window: the chosen file, or nothing.
    virtual std::optional<std::string> ChooseFile() = 0;
    // Pops up the menu's items at the mouse pointer and waits until it closes; a choice runs its handler later,
    // from the event loop.
    virtual void ShowMenu(Ctl menu) = 0;
    virtual void Destroy() = 0;
    // Whether the window's tray icon is on screen now: the desktop has a tray, which may have come up only after
    // the program started, and the icon is in it.
    virtual bool TrayIconShown() = 0;
    virtual void Minimise() = 0;
};

class QtRuntime final : public Runtime {
public:
    QtRuntime() = default;
    ~QtRuntime() override;

    void Attach(Window& window, WindowHost& host);
    // Stops the music that PlayMusic started (called when the program ends), without waiting for the player to go.
    void StopMusic();

    DateTime Now() override;
    std::int64_t MonotonicMs() override;
    bool SetSystemClock(const DateTime& t) override;
    void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) override;
    void ProcessPendingEvents() override;
    // The user's XDG autostart entry; there is none for every user of the computer (that would take writing
    // under /etc).
    bool SetStartWithSession(bool on) override;
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override;
    bool DeleteFile(const std::string& path) override;
    bool PlayMusic(int count, const std::string& file) override;
    bool ShowOpenDialog(Ctl dialog) override;
    void PopupMenu(Ctl window, Ctl menu) override;
    void DestroyMainWindow(Ctl window) override;
    bool TrayIconShown() override;
    void MinimiseMainWindow(Ctl window) override;

private:
    Window* window_ = nullptr;
    WindowHost* host_ = nullptr;
    std::unique_ptr<QProcess> music_;
    // Players asked to end that have not yet: killed and reaped with the runtime, if not gone by then.
    QObject endingMusic_;
};

// Where the settings file is: in the folder ChooseSettingsDirectory picks for the running program; empty where there
// is none. The program asks once, when it starts.
std::string SettingsFilePath();
// Where the settings live: `programDir` when this user may write there and it is not a folder of the system's
// packages (/usr), otherwise `configHome`/tavro, created when missing. Empty when neither can be had.
std::string ChooseSettingsDirectory(const std::string& programDir, const std::string& configHome);
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::string ConfigHome();
// The folder of the running program.
std::string RunningProgramDirectory();

// The XDG autostart entry: written with the running program as its command, removed on delete (a missing entry is
// no failure).
std::string AutostartEntryPath();
bool WriteAutostartEntry(const std::string& programPath);
bool RemoveAutostartEntry();
// A path as an argument of a desktop entry's Exec key, quoted and escaped where it needs to be.
std::string DesktopExecArgument(const std::string& path);

// The operations on the computer behind the port.
// With `wait`, the program's end is waited for in a nested loop, the window going on meanwhile.
bool LinuxRunProgram(const std::string& commandLine, bool wait);
bool LinuxDeleteFile(const std::string& path);
// Asks systemd-timedated on the system bus to set the clock to the local time `t`, as a change relative to the clock
// when the call goes, with the desktop's password prompt allowed. Waits for the answer in a nested loop, the window
// going on meanwhile; false when it refuses (a cancelled prompt, a wrong password, automatic time synchronisation),
// does not answer, or the window went first.
bool LinuxSetSystemClock(const DateTime& t);
// The player for PlayMusic: mpg123 reading `file`, `count` times over (-1: until stopped).
QStringList MusicPlayerCommand(int count, const std::string& file);

// Milliseconds of a clock that never jumps; the runtime's MonotonicMs and the page's arrival stamp both read it.
std::int64_t LinuxMonotonicMs();

}  // namespace tavro::qt

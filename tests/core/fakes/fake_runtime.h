// The window runtime for tests: a clock the test sets, a fresh program directory per instance whose settings file
// goes through the real INI reader and writer, and a log entry for every call that reaches outside.
//
// Paths: the settings file is named the Windows way ("<dir>\config.ini"). On a non-Windows host the directory is a
// POSIX temporary directory, so every path this fake receives has its backslashes turned into '/' before it
// touches the disk. The log and `iniFiles` keep the paths as received.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ports.h"
#include "fakes/call_log.h"

namespace tavro::test {

// "2024-05-03 14:06:09.000", the form this fake logs clock settings in.
std::string FormatMoment(const DateTime& t);

class FakeRuntime : public Runtime {
public:
    FakeRuntime(CallLog& log, Window& window);
    ~FakeRuntime() override;
    FakeRuntime(const FakeRuntime&) = delete;
    FakeRuntime& operator=(const FakeRuntime&) = delete;

    // --- set by the test
    DateTime now{2024, 5, 3, 14, 28, 30, 0};
    std::int64_t monotonicMs = 1000000;
    bool setClockResult = true;
    std::set<std::string> failingIniKeys;  // a write with one of these keys fails and leaves the file alone
    bool openDialogResult = false;
    std::string openDialogFile;           // written to OpenDialog.FileName when the dialog "chooses" a file
    std::function<void()> duringMessage;  // runs inside ShowMessage, as ticks do while a box is open
    bool trayIconShown = true;            // false: a desktop without a tray, or a taskbar that refused the icon

    // --- seen by the test
    std::vector<std::string> iniFiles;  // the file argument of every INI access, as received
    std::vector<DateTime> clockSets;

    // The settings file's path on this host's disk, and its bytes (nothing when absent).
    std::string HostSettingsPath() const;
    std::optional<std::string> SettingsFileBytes() const;

    std::string SettingsFilePath() override;
    std::vector<std::string> ReadIniValues(const std::string& file, const std::string& section,
                                           const std::vector<std::string>& keys) override;
    bool WriteIniValues(const std::string& file, const std::string& section,
                        const std::vector<IniEntry>& entries) override;
    void RemoveInterruptedWrites(const std::string& file) override;
    bool FileExists(const std::string& path) override;
    DateTime Now() override;
    std::int64_t MonotonicMs() override { return monotonicMs; }
    bool SetSystemClock(const DateTime& t) override;
    void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) override;
    void ProcessPendingEvents() override;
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
    static std::string OnHost(std::string path);

    CallLog& log_;
    Window& window_;
    std::string directory_;
};

}  // namespace tavro::test

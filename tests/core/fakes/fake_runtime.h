// The window runtime for tests: a clock the test sets, and a log entry for every call that reaches outside.
#pragma once

#include <cstdint>
#include <functional>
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
    FakeRuntime(const FakeRuntime&) = delete;
    FakeRuntime& operator=(const FakeRuntime&) = delete;

    // --- set by the test
    DateTime now{2024, 5, 3, 14, 28, 30, 0};
    std::int64_t monotonicMs = 1000000;
    bool setClockResult = true;
    bool openDialogResult = false;
    std::string openDialogFile;           // written to OpenDialog.FileName when the dialog "chooses" a file
    std::function<void()> duringMessage;  // runs inside ShowMessage, as ticks do while a box is open
    bool trayIconShown = true;            // false: a desktop without a tray, or a taskbar that refused the icon

    // --- seen by the test
    std::vector<DateTime> clockSets;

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
    CallLog& log_;
    Window& window_;
};

}  // namespace tavro::test

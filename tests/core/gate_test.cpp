// The event gate: what arrives while a handler waits in a message box or the page fetch, against the fakes.
#include "app/gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/codec.h"
#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class FakeHost : public GateHost {
public:
    explicit FakeHost(CallLog& log) : log_(log) {}
    void BringWaitToFront() override { log_.Add("BringWaitToFront"); }
    void RaiseWindow() override { log_.Add("RaiseWindow"); }
    void HoldInput(bool hold) override { log_.Add(hold ? "HoldInput(on)" : "HoldInput(off)"); }

private:
    CallLog& log_;
};

struct GateHarness : Harness {
    FakeHost host{log};
    EventGate gate{window, settings, runtime, system, state, host};

    GateHarness() {
        window.PutText(Ctl::TaskPath, "C:\\b.exe");
        window.PutTicked(Ctl::StartWithSession, true);
    }
    // Runs `event` while Save's confirmation is open.
    void DuringConfirmation(std::function<void()> event) {
        runtime.duringMessage = [this, event] {
            // Copied out first: clearing the hook ends this closure.
            GateHarness* self = this;
            const std::function<void()> run = event;
            self->runtime.duringMessage = nullptr;
            self->log.Add("-- event --");
            run();
            self->log.Add("-- box closed --");
        };
    }
    std::vector<std::string> Effects() const {
        return log.Only({"WriteIni", "ShowMessage", "SetStartWithSession", "DestroyMainWindow", "set 主窗口.Visible",
                         "PopupMenu", "BringWaitToFront", "RaiseWindow", "HoldInput", "HttpGet", "-- "});
    }
};

const std::string kSaved = "ShowMessage(您的设置已经生效,最小化到托盘!|64|提示)";
const std::string kAutostart = "SetStartWithSession(on)";
const std::string kPath = "WriteIni(path=C:\\b.exe)";

// Everything after the box, and the end that was asked for only once Save has returned.
TEST(Gate, CloseAndExitDuringSaveAreCarriedOutWhenSaveHasEnded) {
    struct Row {
        const char* name;
        bool minimiseToTray;
        void (EventGate::*event)();
        const char* end;
    };
    const Row rows[] = {
        {"close request", false, &EventGate::CloseRequest, "DestroyMainWindow(主窗口)"},
        {"close request with 最小化到托盘", true, &EventGate::CloseRequest, "set 主窗口.Visible=0"},
        {"退出", false, &EventGate::ExitRequest, "DestroyMainWindow(主窗口)"},
        {"退出 with 最小化到托盘", true, &EventGate::ExitRequest, "DestroyMainWindow(主窗口)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GateHarness h;
        h.window.PutTicked(Ctl::MinimiseToTray, r.minimiseToTray);
        h.DuringConfirmation([&] { (h.gate.*r.event)(); });

        EXPECT_TRUE(h.gate.Input(&SaveSettings));

        const auto effects = h.Effects();
        ASSERT_GE(effects.size(), 7u);
        EXPECT_EQ(effects[1], kSaved);
        EXPECT_THAT(std::vector<std::string>(effects.begin() + 2, effects.begin() + 4),
                    ElementsAre("-- event --", "-- box closed --"));
        EXPECT_EQ(effects[4], kPath);
        EXPECT_EQ(effects[6].rfind(kAutostart, 0), 0u) << effects[6];
        EXPECT_EQ(effects.back(), r.end);
        EXPECT_EQ(h.log.Count(r.end), 1);
        EXPECT_FALSE(h.gate.Busy());
    }
}

TEST(Gate, SessionEndingDuringAWaitStopsTheHandlerThereAndEndsAtOnce) {
    GateHarness h;
    h.DuringConfirmation([&] { h.gate.SessionEnding(); });

    EXPECT_TRUE(h.gate.Input(&SaveSettings));

    // The target was written before the box; nothing is written after it, from a window being torn down.
    EXPECT_THAT(h.Effects(), ElementsAre("WriteIni(years=|month=|day=|hour=|min=)", kSaved, "-- event --",
                                         "DestroyMainWindow(主窗口)", "-- box closed --"));
    EXPECT_TRUE(h.gate.WindowGone());
    EXPECT_FALSE(h.gate.Busy());

    // Nothing reaches a handler any more.
    h.log.Clear();
    EXPECT_FALSE(h.gate.Input(&FillTargetWithNow));
    h.gate.Tick(Ctl::ClockTimer, &ClockTick);
    h.gate.CloseRequest();
    h.gate.ExitRequest();
    h.gate.TrayActivated();
    h.gate.ShowRequested();
    h.gate.SessionEnding();
    EXPECT_THAT(h.log.entries, ElementsAre());
}

TEST(Gate, SessionEndingDuringTheFetchSetsNoClockAndShowsNothing) {
    GateHarness h;
    h.window.PutTicked(Ctl::SyncTime, true);
    h.system.httpBody = "服务器时间:";  // whatever came, it is not looked at
    h.system.duringFetch = [&] { h.gate.SessionEnding(); };

    EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

    EXPECT_THAT(h.Effects(), ElementsAre("HoldInput(on)", "HttpGet(http://www.beijing-time.org/stime.asp)",
                                         "DestroyMainWindow(主窗口)"));
    EXPECT_EQ(h.log.Count("SetSystemClock"), 0);
}

// The tray icon and a second start of the program both reach for the program: what the handler waits on comes
// forward, and the menu or the window only once it has returned.
TEST(Gate, InputDuringAWaitIsRefusedAndTheTrayOrASecondStartBringsTheWaitToFront) {
    GateHarness h;
    h.window.PutTicked(Ctl::SyncTime, true);
    h.system.httpBody = std::nullopt;
    bool refusedInBox = false, refusedInFetch = false;
    int boxes = 0;
    h.runtime.duringMessage = [&] {
        if (boxes++ > 0) return;
        refusedInBox = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
        h.gate.ShowRequested();
    };
    int fetches = 0;
    h.system.duringFetch = [&] {
        if (fetches++ > 0) return;
        refusedInFetch = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
        h.gate.ShowRequested();
    };

    EXPECT_TRUE(h.gate.Input(&SaveSettings));

    EXPECT_TRUE(refusedInBox);
    EXPECT_TRUE(refusedInFetch);
    EXPECT_EQ(h.log.Count("WriteIni(years"), 1) << "a second Save never started";
    EXPECT_EQ(h.log.Count("HttpGet"), 1);
    EXPECT_EQ(h.log.Count("PopupMenu"), 0);
    EXPECT_EQ(h.log.Count("set 主窗口.Visible"), 0);
    EXPECT_EQ(h.log.Count("RaiseWindow"), 0);
    EXPECT_EQ(h.log.Count("BringWaitToFront"), 4);
    // The fetch holds the window's input back for as long as it waits, and no longer.
    const auto effects = h.Effects();
    const auto at = [&](const std::string& e) {
        return std::find(effects.begin(), effects.end(), e) - effects.begin();
    };
    EXPECT_LT(at("HoldInput(on)"), at("HttpGet(http://www.beijing-time.org/stime.asp)"));
    EXPECT_LT(at("HttpGet(http://www.beijing-time.org/stime.asp)"), at("HoldInput(off)"));
    EXPECT_LT(at("HoldInput(off)"), at("ShowMessage(取网络时间失败！链接网络不成功！|64|网络校时：)"));

    // Once Save has returned, the same input runs again.
    h.log.Clear();
    EXPECT_TRUE(h.gate.Input(&FillTargetWithNow));
    h.gate.TrayActivated();
    h.gate.ShowRequested();
    EXPECT_THAT(h.Effects(), ElementsAre("PopupMenu(主窗口|菜单文件)", "set 主窗口.Visible=1", "RaiseWindow"));
}

TEST(Gate, TicksRunDuringAWaitButATimerNeverOverlapsItself) {
    GateHarness h;
    int clockTicks = 0;
    h.runtime.duringMessage = [&] {
        const int before = h.log.Count("set 标签时间.Text");
        h.gate.Tick(Ctl::ClockTimer, &ClockTick);
        clockTicks += h.log.Count("set 标签时间.Text") - before;
        // The reminder's own tick comes again while its first one still waits: dropped.
        h.gate.Tick(Ctl::ReminderTimer, &ShowAdvancedNotice);
    };

    h.gate.Tick(Ctl::ReminderTimer, &ShowAdvancedNotice);

    EXPECT_EQ(clockTicks, 1);
    EXPECT_EQ(h.log.Count("ShowMessage"), 1);
    EXPECT_FALSE(h.gate.Busy());
}

TEST(Gate, WithNothingRunningEveryEventIsCarriedOutAtOnce) {
    {
        GateHarness h;
        h.gate.CloseRequest();
        EXPECT_THAT(h.Effects(), ElementsAre("DestroyMainWindow(主窗口)"));
        EXPECT_TRUE(h.gate.WindowGone());
    }
    {
        GateHarness h;
        h.window.PutTicked(Ctl::MinimiseToTray, true);
        h.gate.CloseRequest();
        h.gate.TrayActivated();
        h.gate.ShowRequested();
        h.gate.ExitRequest();
        EXPECT_THAT(h.Effects(), ElementsAre("set 主窗口.Visible=0", "PopupMenu(主窗口|菜单文件)",
                                             "set 主窗口.Visible=1", "RaiseWindow", "DestroyMainWindow(主窗口)"));
    }
}

// Fakes whose operations that wait on the system (the clock's prompt, logind, the screen saver, a program starting)
// run `during` while they wait, with the operation's name, as the window's events do meanwhile, and report the
// wait's return as a platform's nested loop does.
class WaitingRuntime final : public FakeRuntime {
public:
    using FakeRuntime::FakeRuntime;
    std::function<void(const std::string&)> during;

    bool SetSystemClock(const DateTime& t) override { return Waited("SetSystemClock", FakeRuntime::SetSystemClock(t)); }
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override {
        return Waited("RunProgram", FakeRuntime::RunProgram(commandLine, wait, showMode));
    }
    bool PlayMusic(int count, const std::string& file) override {
        return Waited("PlayMusic", FakeRuntime::PlayMusic(count, file));
    }
    // No platform's file deletion waits; one that did would be stopped all the same, with no one to remember it.
    bool DeleteFile(const std::string& path) override { return Waited("DeleteFile", FakeRuntime::DeleteFile(path)); }

private:
    bool Waited(const std::string& name, bool result) {
        if (during) during(name);
        WaitReturned();
        return result;
    }
};

class WaitingSystem final : public FakeSystem {
public:
    using FakeSystem::FakeSystem;
    std::function<void(const std::string&)> during;

    bool ShutdownSystem(ShutdownMode mode, bool force) override {
        return Waited("ShutdownSystem", FakeSystem::ShutdownSystem(mode, force));
    }
    bool DisplayOff() override { return Waited("DisplayOff", FakeSystem::DisplayOff()); }
    bool MonitorOff() override { return Waited("MonitorOff", FakeSystem::MonitorOff()); }

private:
    bool Waited(const std::string& name, bool result) {
        if (during) during(name);
        WaitReturned();
        return result;
    }
};

struct WaitsHarness {
    CallLog log;
    FakeWindow window{log};
    FakeSettings settings{log};
    WaitingRuntime runtime{log, window};
    WaitingSystem system{log};
    ScheduleState state;
    FakeHost host{log};
    EventGate gate{window, settings, runtime, system, state, host};

    // The session ends while `operation` waits.
    void EndSessionDuring(const std::string& operation) {
        const auto end = [this, operation](const std::string& name) {
            log.Add("-- waits in " + name + " --");
            if (name == operation) gate.SessionEnding();
        };
        runtime.during = end;
        system.during = end;
    }
    // The target minute is now, with `action` ticked (or none) and the to-do task `task` chosen.
    void ArmForNow(Ctl action, std::int64_t task) {
        const DateTime now = runtime.now;
        const std::pair<const char*, int> keys[] = {
            {"years", now.year}, {"month", now.month}, {"day", now.day}, {"hour", now.hour}, {"min", now.minute}};
        for (const auto& [key, value] : keys)
            ASSERT_TRUE(settings.File().Write({{key, std::to_string(value)}}));
        window.Put(Ctl::ScheduleTimer, Prop::Period, std::int64_t{1000});
        if (action != Ctl::MainWindow) window.PutTicked(action, true);
        window.Put(Ctl::TaskKind, Prop::SelectedIndex, task);
        window.PutText(Ctl::TaskPath, "/home/user/a.mp3");
    }
};

// Whatever the handler waits on when the session ends, it goes no further: no later action, no disarming of the
// timer, no caption or box from a window that is being torn down.
TEST(Gate, SessionEndingDuringAWaitOnTheSystemStopsTheHandlerThere) {
    struct Row {
        const char* operation;
        Ctl action;  // MainWindow: none
        std::int64_t task;
    };
    const Row scheduled[] = {
        {"ShutdownSystem", Ctl::PowerOff, 0}, {"ShutdownSystem", Ctl::Standby, 1}, {"DisplayOff", Ctl::DisplayOff, 3},
        {"MonitorOff", Ctl::MonitorOff, 1},   {"RunProgram", Ctl::MainWindow, 1},  {"PlayMusic", Ctl::MainWindow, 3},
        {"DeleteFile", Ctl::MainWindow, 2},
    };
    for (const Row& r : scheduled) {
        SCOPED_TRACE(r.operation + std::string(" then task ") + std::to_string(r.task));
        WaitsHarness h;
        h.ArmForNow(r.action, r.task);
        h.EndSessionDuring(r.operation);

        h.gate.Tick(Ctl::ScheduleTimer, &CheckSchedule);

        const auto effects = h.log.Only({"-- ", "DestroyMainWindow", "set ", "KillProcessByName", "ShowMessage"});
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(effects.back(), "DestroyMainWindow(主窗口)");
        EXPECT_EQ(h.log.Count("-- waits in "), 1) << "nothing after the wait that the session ended";
        EXPECT_EQ(h.log.Count("KillProcessByName"), 0);
        EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 1000) << "the timer was disarmed after the end";
        EXPECT_TRUE(h.gate.WindowGone());
        EXPECT_FALSE(h.gate.Busy());
    }

    // The clock: refused or not, neither the failure's box nor the success's colour comes.
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "clock set" : "clock refused");
        WaitsHarness h;
        h.runtime.setClockResult = set;
        h.system.httpBody = Utf8ToGbk(
            "<html><body>北京时间 服务器时间:<script>document.write('星期五')document.write('2024年5月3日')"
            "document.write('&nbsp;')document.write('')document.write('<b>')"
            "var hrs = 14;var min = 05;var sec = 09;</script></body></html>");
        h.EndSessionDuring("SetSystemClock");

        EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

        EXPECT_THAT(
            h.log.Only({"HoldInput", "SetSystemClock", "-- ", "DestroyMainWindow", "set 标签时间", "ShowMessage"}),
            ElementsAre("set 标签时间.TextColour=255", "set 标签时间.Text=取网络时间进行中...", "HoldInput(on)",
                        "HoldInput(off)", "set 标签时间.Text=现在的网络时间是：2024年5月3日14时05分09秒",
                        "ShowMessage(现北京时间：2024年5月3日14时05分09秒|64|同步时间结束)", "HoldInput(on)",
                        "SetSystemClock(2024-05-03 14:05:09.000)", "-- waits in SetSystemClock --",
                        "DestroyMainWindow(主窗口)"));
        EXPECT_TRUE(h.gate.WindowGone());
    }
}

// The window takes no input while the clock waits at its prompt, and takes it again afterwards.
TEST(Gate, SettingTheClockHoldsInputBackWhileItWaits) {
    WaitsHarness h;
    bool refused = false;
    h.runtime.during = [&](const std::string&) {
        h.log.Add("-- waits --");
        refused = !h.gate.Input(&FillTargetWithNow);
    };
    h.system.httpBody = Utf8ToGbk(
        "<html><body>北京时间 服务器时间:<script>document.write('星期五')document.write('2024年5月3日')"
        "document.write('&nbsp;')document.write('')document.write('<b>')"
        "var hrs = 14;var min = 05;var sec = 09;</script></body></html>");

    EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

    EXPECT_TRUE(refused);
    const auto effects = h.log.Only({"HoldInput", "SetSystemClock", "-- "});
    EXPECT_THAT(
        std::vector<std::string>(effects.end() - 4, effects.end()),
        ElementsAre("HoldInput(on)", "SetSystemClock(2024-05-03 14:05:09.000)", "-- waits --", "HoldInput(off)"));
    EXPECT_EQ(h.log.Count("set 编辑框年"), 0);
}

// A handler that fails on its own leaves the gate as it found it.
void Fails(Context&) {
    throw std::runtime_error("out of something");
}

TEST(Gate, AHandlerThatThrowsLeavesTheGateOpen) {
    GateHarness h;
    EXPECT_THROW(h.gate.Input(&Fails), std::runtime_error);
    EXPECT_FALSE(h.gate.Busy());
    EXPECT_TRUE(h.gate.Input(&FillTargetWithNow));
    EXPECT_THAT(h.log.entries, Contains("set 编辑框年.Text=2024"));
    EXPECT_THAT(h.log.entries, Not(Contains("DestroyMainWindow(主窗口)")));
}

}  // namespace
}  // namespace tavro::test

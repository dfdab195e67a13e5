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

// A handler that does nothing: the gate runs it only when no other handler runs and the window is there.
void Nothing(Context&) {}

struct GateHarness : Harness {
    FakeHost host{log};
    EventGate gate{window, capabilities, state, host};

    GateHarness() {
        window.PutText(Ctl::TaskPath, "C:\\b.exe");
        window.PutTicked(Ctl::StartWithSession, true);
    }
    // Runs `event` while Save's confirmation is open.
    void DuringConfirmation(std::function<void()> event) {
        window.duringMessage = [this, event] {
            // Copied out first: clearing the hook ends this closure.
            GateHarness* self = this;
            const std::function<void()> run = event;
            self->window.duringMessage = nullptr;
            self->log.Add("-- event --");
            run();
            self->log.Add("-- box closed --");
        };
    }
    std::vector<std::string> Effects() const {
        return log.Only({"WriteIni", "ShowMessage", "SetStartWithSession", "Destroy", "set 主窗口.Visible",
                         "PopupTrayMenu", "BringWaitToFront", "RaiseWindow", "HoldInput", "FetchPage", "-- "});
    }
};

const std::string kSaved = "ShowMessage(您的设置已经生效,最小化到托盘!|提示)";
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
        {"close request", false, &EventGate::CloseRequest, "Destroy"},
        {"close request with 最小化到托盘", true, &EventGate::CloseRequest, "set 主窗口.Visible=0"},
        {"退出", false, &EventGate::ExitRequest, "Destroy"},
        {"退出 with 最小化到托盘", true, &EventGate::ExitRequest, "Destroy"},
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
        if (!h.window.Destroyed()) {
            EXPECT_TRUE(h.gate.Input(&Nothing)) << "the gate is free again";
        }
    }
}

TEST(Gate, SessionEndingDuringAWaitStopsTheHandlerThereAndEndsAtOnce) {
    GateHarness h;
    h.DuringConfirmation([&] { h.gate.SessionEnding(); });

    EXPECT_TRUE(h.gate.Input(&SaveSettings));

    // The target was written before the box; nothing is written after it, from a window being torn down.
    EXPECT_THAT(h.Effects(), ElementsAre("WriteIni(years=|month=|day=|hour=|min=)", kSaved, "-- event --", "Destroy",
                                         "-- box closed --"));
    EXPECT_TRUE(h.window.Destroyed());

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
    h.network.httpBody = "服务器时间:";  // whatever came, it is not looked at
    h.network.duringFetch = [&] { h.gate.SessionEnding(); };

    EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

    EXPECT_THAT(h.Effects(),
                ElementsAre("HoldInput(on)", "FetchPage(http://www.beijing-time.org/stime.asp)", "Destroy"));
    EXPECT_EQ(h.log.Count("SetSystemClock"), 0);
}

// The tray icon and a second start of the program both reach for the program: what the handler waits on comes
// forward, and the menu or the window only once it has returned.
TEST(Gate, InputDuringAWaitIsRefusedAndTheTrayOrASecondStartBringsTheWaitToFront) {
    GateHarness h;
    h.window.PutTicked(Ctl::SyncTime, true);
    h.network.httpBody = std::nullopt;
    bool refusedInBox = false, refusedInFetch = false;
    int boxes = 0;
    h.window.duringMessage = [&] {
        if (boxes++ > 0) return;
        refusedInBox = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
        h.gate.ShowRequested();
    };
    int fetches = 0;
    h.network.duringFetch = [&] {
        if (fetches++ > 0) return;
        refusedInFetch = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
        h.gate.ShowRequested();
    };

    EXPECT_TRUE(h.gate.Input(&SaveSettings));

    EXPECT_TRUE(refusedInBox);
    EXPECT_TRUE(refusedInFetch);
    EXPECT_EQ(h.log.Count("WriteIni(years"), 1) << "a second Save never started";
    EXPECT_EQ(h.log.Count("FetchPage"), 1);
    EXPECT_EQ(h.log.Count("PopupTrayMenu"), 0);
    EXPECT_EQ(h.log.Count("set 主窗口.Visible"), 0);
    EXPECT_EQ(h.log.Count("RaiseWindow"), 0);
    EXPECT_EQ(h.log.Count("BringWaitToFront"), 4);
    // The fetch holds the window's input back for as long as it waits, and no longer.
    const auto effects = h.Effects();
    const auto at = [&](const std::string& e) {
        return std::find(effects.begin(), effects.end(), e) - effects.begin();
    };
    EXPECT_LT(at("HoldInput(on)"), at("FetchPage(http://www.beijing-time.org/stime.asp)"));
    EXPECT_LT(at("FetchPage(http://www.beijing-time.org/stime.asp)"), at("HoldInput(off)"));
    EXPECT_LT(at("HoldInput(off)"), at("ShowMessage(取网络时间失败！链接网络不成功！|网络校时：)"));

    // Once Save has returned, the same input runs again.
    h.log.Clear();
    EXPECT_TRUE(h.gate.Input(&FillTargetWithNow));
    h.gate.TrayActivated();
    h.gate.ShowRequested();
    EXPECT_THAT(h.Effects(), ElementsAre("PopupTrayMenu", "set 主窗口.Visible=1", "RaiseWindow"));
}

TEST(Gate, TicksRunDuringAWaitButATimerNeverOverlapsItself) {
    GateHarness h;
    int clockTicks = 0;
    h.window.duringMessage = [&] {
        const int before = h.log.Count("set 标签时间.Text");
        h.gate.Tick(Ctl::ClockTimer, &ClockTick);
        clockTicks += h.log.Count("set 标签时间.Text") - before;
        // The reminder's own tick comes again while its first one still waits: dropped.
        h.gate.Tick(Ctl::ReminderTimer, &ShowAdvancedNotice);
    };

    h.gate.Tick(Ctl::ReminderTimer, &ShowAdvancedNotice);

    EXPECT_EQ(clockTicks, 1);
    EXPECT_EQ(h.log.Count("ShowMessage"), 1);
    EXPECT_TRUE(h.gate.Input(&Nothing)) << "the gate is free again";
}

TEST(Gate, WithNothingRunningEveryEventIsCarriedOutAtOnce) {
    {
        GateHarness h;
        h.gate.CloseRequest();
        EXPECT_THAT(h.Effects(), ElementsAre("Destroy"));
        EXPECT_TRUE(h.window.Destroyed());
    }
    {
        GateHarness h;
        h.window.PutTicked(Ctl::MinimiseToTray, true);
        h.gate.CloseRequest();
        h.gate.TrayActivated();
        h.gate.ShowRequested();
        h.gate.ExitRequest();
        EXPECT_THAT(h.Effects(), ElementsAre("set 主窗口.Visible=0", "PopupTrayMenu", "set 主窗口.Visible=1",
                                             "RaiseWindow", "Destroy"));
    }
}

// Fakes whose operations that wait on the system (the clock's prompt, logind, the screen saver, a program starting)
// run `during` while they wait, with the operation's name, as the window's events do meanwhile, and report the
// wait's return as a platform's nested loop does. Setting the clock holds the window's input while it waits, as both
// platforms' clocks do.
using During = std::function<void(const std::string&)>;

void Waited(const During& during, const std::string& name) {
    if (during) during(name);
    WaitReturned();
}

class WaitingClock final : public FakeClock {
public:
    using FakeClock::FakeClock;
    During during;
    bool Set(const DateTime& t) override {
        const InputHold hold;
        const bool set = FakeClock::Set(t);
        Waited(during, "SetSystemClock");
        return set;
    }
};

class WaitingPower final : public FakePower {
public:
    using FakePower::FakePower;
    During during;
    bool Shutdown(ShutdownMode mode) override {
        const bool done = FakePower::Shutdown(mode);
        Waited(during, "ShutdownSystem");
        return done;
    }
    bool DisplayOff() override {
        const bool done = FakePower::DisplayOff();
        Waited(during, "DisplayOff");
        return done;
    }
};

class WaitingPrograms final : public FakePrograms {
public:
    using FakePrograms::FakePrograms;
    During during;
    bool Run(const std::string& commandLine) override {
        const bool done = FakePrograms::Run(commandLine);
        Waited(during, "RunProgram");
        return done;
    }
    bool PlayMusic(const std::string& file) override {
        const bool done = FakePrograms::PlayMusic(file);
        Waited(during, "PlayMusic");
        return done;
    }
    // No platform's file deletion waits; one that did would be stopped all the same, with no one to remember it.
    bool RemoveFile(const std::string& path) override {
        const bool done = FakePrograms::RemoveFile(path);
        Waited(during, "DeleteFile");
        return done;
    }
};

struct WaitsHarness {
    CallLog log;
    FakeWindow window{log};
    FakeSettings settings{log};
    WaitingClock clock{log};
    WaitingPower power{log};
    WaitingPrograms programs{log};
    FakeNetwork network{log};
    FakeFacts facts{log};
    FakeAutostart autostart{log};
    ScheduleState state;
    FakeHost host{log};
    EventGate gate{window, {clock, settings, power, programs, network, facts, autostart, kPublicHosts}, state, host};

    // The session ends while `operation` waits.
    void EndSessionDuring(const std::string& operation) {
        const auto end = [this, operation](const std::string& name) {
            log.Add("-- waits in " + name + " --");
            if (name == operation) gate.SessionEnding();
        };
        clock.during = end;
        power.during = end;
        programs.during = end;
    }
    // The target minute is now, with `action` ticked (or none) and the to-do task `task` chosen.
    void ArmForNow(Ctl action, std::int64_t task) {
        const DateTime now = clock.now;
        const std::pair<const char*, int> keys[] = {
            {"years", now.year}, {"month", now.month}, {"day", now.day}, {"hour", now.hour}, {"min", now.minute}};
        for (const auto& [key, value] : keys) ASSERT_TRUE(settings.File().Write({{key, std::to_string(value)}}));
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
        {"DisplayOff", Ctl::MonitorOff, 1},   {"RunProgram", Ctl::MainWindow, 1},  {"PlayMusic", Ctl::MainWindow, 3},
        {"DeleteFile", Ctl::MainWindow, 2},
    };
    for (const Row& r : scheduled) {
        SCOPED_TRACE(r.operation + std::string(" then task ") + std::to_string(r.task));
        WaitsHarness h;
        h.ArmForNow(r.action, r.task);
        h.EndSessionDuring(r.operation);

        h.gate.Tick(Ctl::ScheduleTimer, &CheckSchedule);

        const auto effects = h.log.Only({"-- ", "Destroy", "set ", "EndProcesses", "ShowMessage"});
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(effects.back(), "Destroy");
        EXPECT_EQ(h.log.Count("-- waits in "), 1) << "nothing after the wait that the session ended";
        EXPECT_EQ(h.log.Count("EndProcesses"), 0);
        EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 1000) << "the timer was disarmed after the end";
        EXPECT_TRUE(h.window.Destroyed());
    }

    // The clock: refused or not, neither the failure's box nor the success's colour comes.
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "clock set" : "clock refused");
        WaitsHarness h;
        h.clock.setResult = set;
        h.network.httpBody = Utf8ToGbk(
            "<html><body>北京时间 服务器时间:<script>document.write('星期五')document.write('2024年5月3日')"
            "document.write('&nbsp;')document.write('')document.write('<b>')"
            "var hrs = 14;var min = 05;var sec = 09;</script></body></html>");
        h.EndSessionDuring("SetSystemClock");

        EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

        EXPECT_THAT(h.log.Only({"HoldInput", "SetSystemClock", "-- ", "Destroy", "set 标签时间", "ShowMessage"}),
                    ElementsAre("set 标签时间.TextColour=255", "set 标签时间.Text=取网络时间进行中...", "HoldInput(on)",
                                "HoldInput(off)", "set 标签时间.Text=现在的网络时间是：2024年5月3日14时05分09秒",
                                "ShowMessage(现北京时间：2024年5月3日14时05分09秒|同步时间结束)", "HoldInput(on)",
                                "SetSystemClock(2024-05-03 14:05:09.000)", "-- waits in SetSystemClock --", "Destroy"));
        EXPECT_TRUE(h.window.Destroyed());
    }
}

// The window takes no input while the clock waits at its prompt, and takes it again afterwards.
TEST(Gate, SettingTheClockHoldsInputBackWhileItWaits) {
    WaitsHarness h;
    bool refused = false;
    h.clock.during = [&](const std::string&) {
        h.log.Add("-- waits --");
        refused = !h.gate.Input(&FillTargetWithNow);
    };
    h.network.httpBody = Utf8ToGbk(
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
    EXPECT_TRUE(h.gate.Input(&Nothing)) << "the gate is free again";
    EXPECT_TRUE(h.gate.Input(&FillTargetWithNow));
    EXPECT_THAT(h.log.entries, Contains("set 编辑框年.Text=2024"));
    EXPECT_THAT(h.log.entries, Not(Contains("Destroy")));
}

}  // namespace
}  // namespace tavro::test

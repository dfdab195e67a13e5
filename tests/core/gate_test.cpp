// The event gate: what arrives while a handler waits in a message box or the page fetch, against the fakes.
#include "app/gate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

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
    void HoldInput(bool hold) override { log_.Add(hold ? "HoldInput(on)" : "HoldInput(off)"); }

private:
    CallLog& log_;
};

struct GateHarness : Harness {
    FakeHost host{log};
    EventGate gate{window, runtime, system, state, host};

    GateHarness() {
        window.PutText(Ctl::编辑框1, "C:\\b.exe");
        window.PutTicked(Ctl::选择框4, true);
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
        return log.Only({"WriteIni", "ShowMessage", "WriteRegistry", "DeleteRegistry", "DestroyMainWindow",
                         "set 主窗口.Visible", "PopupMenu", "BringWaitToFront", "HoldInput", "HttpGet", "-- "});
    }
};

const std::string kSaved = "ShowMessage(您的设置已经生效,最小化到托盘!|64|提示)";
const std::string kAutostart = "WriteRegistry(4|Software\\Microsoft\\Windows\\CurrentVersion\\Run\\tavro|";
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
        h.window.PutTicked(Ctl::选择框5, r.minimiseToTray);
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
    h.gate.Tick(Ctl::时钟当前时间, &ClockTick);
    h.gate.CloseRequest();
    h.gate.ExitRequest();
    h.gate.TrayActivated();
    h.gate.SessionEnding();
    EXPECT_THAT(h.log.entries, ElementsAre());
}

TEST(Gate, SessionEndingDuringTheFetchSetsNoClockAndShowsNothing) {
    GateHarness h;
    h.window.PutTicked(Ctl::选择框8, true);
    h.system.httpBody = "服务器时间:";  // whatever came, it is not looked at
    h.system.duringFetch = [&] { h.gate.SessionEnding(); };

    EXPECT_TRUE(h.gate.Input(&SyncNetworkTime));

    EXPECT_THAT(h.Effects(), ElementsAre("HoldInput(on)", "HttpGet(http://www.beijing-time.org/stime.asp)",
                                         "DestroyMainWindow(主窗口)"));
    EXPECT_EQ(h.log.Count("SetSystemClock"), 0);
}

TEST(Gate, InputDuringAWaitIsRefusedAndTheTrayBringsTheWaitToFront) {
    GateHarness h;
    h.window.PutTicked(Ctl::选择框8, true);
    h.system.httpBody = std::nullopt;
    bool refusedInBox = false, refusedInFetch = false;
    int boxes = 0;
    h.runtime.duringMessage = [&] {
        if (boxes++ > 0) return;
        refusedInBox = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
    };
    int fetches = 0;
    h.system.duringFetch = [&] {
        if (fetches++ > 0) return;
        refusedInFetch = !h.gate.Input(&SaveSettings);
        h.gate.TrayActivated();
    };

    EXPECT_TRUE(h.gate.Input(&SaveSettings));

    EXPECT_TRUE(refusedInBox);
    EXPECT_TRUE(refusedInFetch);
    EXPECT_EQ(h.log.Count("WriteIni(years"), 1) << "a second Save never started";
    EXPECT_EQ(h.log.Count("HttpGet"), 1);
    EXPECT_EQ(h.log.Count("PopupMenu"), 0);
    EXPECT_EQ(h.log.Count("BringWaitToFront"), 2);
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
    EXPECT_THAT(h.Effects(), ElementsAre("PopupMenu(主窗口|菜单文件)"));
}

TEST(Gate, TicksRunDuringAWaitButATimerNeverOverlapsItself) {
    GateHarness h;
    int clockTicks = 0;
    h.runtime.duringMessage = [&] {
        const int before = h.log.Count("set 标签时间.Text");
        h.gate.Tick(Ctl::时钟当前时间, &ClockTick);
        clockTicks += h.log.Count("set 标签时间.Text") - before;
        // The reminder's own tick comes again while its first one still waits: dropped.
        h.gate.Tick(Ctl::时钟提示, &ShowAdvancedNotice);
    };

    h.gate.Tick(Ctl::时钟提示, &ShowAdvancedNotice);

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
        h.window.PutTicked(Ctl::选择框5, true);
        h.gate.CloseRequest();
        h.gate.TrayActivated();
        h.gate.ExitRequest();
        EXPECT_THAT(h.Effects(),
                    ElementsAre("set 主窗口.Visible=0", "PopupMenu(主窗口|菜单文件)", "DestroyMainWindow(主窗口)"));
    }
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

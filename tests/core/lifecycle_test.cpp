// Close request, tray menu, showing again, exit and the release of the state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;

TEST(Lifecycle, CloseRequestHidesWhenMinimisingToTray) {
    Harness h;
    h.window.PutTicked(Ctl::MinimiseToTray, true);
    EXPECT_FALSE(HandleCloseRequest(h.ctx));
    EXPECT_EQ(h.window.NumberOf(Ctl::MainWindow, Prop::Visible), 0);
    EXPECT_EQ(h.log.Count("Minimise"), 0);

    ShowMainWindow(h.ctx);
    ShowMainWindow(h.ctx);  // again while shown: nothing changes
    EXPECT_EQ(h.window.NumberOf(Ctl::MainWindow, Prop::Visible), 1);
    EXPECT_THAT(h.log.Only({"set "}),
                ElementsAre("set 主窗口.Visible=0", "set 主窗口.Visible=1", "set 主窗口.Visible=1"));
}

// A desktop without a tray, or a taskbar that refused the icon: a hidden window could never come back.
TEST(Lifecycle, CloseRequestMinimisesWhenThereIsNoTrayIconToComeBackThrough) {
    Harness h;
    h.window.PutTicked(Ctl::MinimiseToTray, true);
    h.window.trayIconShown = false;
    EXPECT_FALSE(HandleCloseRequest(h.ctx)) << "the program keeps running";
    EXPECT_THAT(h.log.Only({"set ", "Minimise", "Destroy"}), ElementsAre("Minimise"));
    EXPECT_EQ(h.window.NumberOf(Ctl::MainWindow, Prop::Visible), 1) << "never hidden";

    // The icon is there again (a tray came up, or the taskbar took it at last): the next close hides.
    h.window.trayIconShown = true;
    EXPECT_FALSE(HandleCloseRequest(h.ctx));
    EXPECT_EQ(h.window.NumberOf(Ctl::MainWindow, Prop::Visible), 0);
    EXPECT_EQ(h.log.Count("Minimise"), 1);
}

TEST(Lifecycle, CloseRequestProceedsOtherwise) {
    Harness h;
    EXPECT_TRUE(HandleCloseRequest(h.ctx));
    EXPECT_EQ(h.log.Count("set "), 0);
}

TEST(Lifecycle, TrayMenuAndExit) {
    Harness h;
    h.window.PutTicked(Ctl::MinimiseToTray, true);
    h.window.Put(Ctl::MainWindow, Prop::Visible, std::int64_t{0});
    ShowTrayMenu(h.ctx);
    ExitProgram(h.ctx);
    // Exit asks nothing of the window: no close request, whatever 最小化到托盘 holds.
    EXPECT_THAT(h.log.entries, ElementsAre("PopupTrayMenu", "Destroy"));
}

TEST(Lifecycle, ReleaseEmptiesTheTexts) {
    ScheduleState s;
    s.target = {"2024", "5", "3", "14", "30"};
    s.current = {"2024", "5", "3", "14", "28"};
    s.targetDigits = "2024531430";
    s.currentDigits = "2024531428";
    s.weekdayName = "星期五";
    s.echoHost = "127.0.0.1";
    ReleaseState(s);
    for (const std::string* t : {&s.target.year, &s.target.minute, &s.current.year, &s.current.minute, &s.targetDigits,
                                 &s.currentDigits, &s.weekdayName, &s.echoHost}) {
        EXPECT_EQ(*t, "");
    }
}

}  // namespace
}  // namespace tavro::test

// The rules every window keeps whatever its widgets: no control of a destroyed window is used, the dialog's file
// name, the timers' periods and the text colours, and the program's end coming once.
#include "app/window_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control_names.h"
#include "core/layout.h"
#include "core/text.h"
#include "fakes/fake_capabilities.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A window whose widgets only record what reaches them.
class RecordingWindow final : public FakeCapabilities, public WindowBase {
public:
    // Base classes are built in the order they are listed, so FakeCapabilities' capabilities
    // already exist when WindowBase receives them.
    explicit RecordingWindow(DestroyedControlAlarm alarm = {}) : WindowBase(capabilities, std::move(alarm)) {}

    using WindowBase::End;
    using WindowBase::MarkDestroyed;
    using WindowBase::TextColourOf;

    // Each widget, dialog, colour or timer call that gets through appends one entry, so an empty
    // list proves nothing reached them.
    std::vector<std::string> calls;
    std::optional<std::string> chosen;  // what the open-file dialog gives

    void ShowMessage(const std::string&, const std::string&) override {}
    void ProcessPendingEvents() override {}
    void PopupTrayMenu() override {}
    bool ShowTrayBalloon(const std::string&, const std::string&) override { return true; }
    bool TrayIconShown() override { return true; }
    void Minimise() override {}
    // Destroying simply marks the window destroyed, which is the state the tests below put it in
    // directly.
    void Destroy() override { MarkDestroyed(); }

private:
    void BringWaitToFront() override {}
    void RaiseWindow() override {}
    void HoldInput(bool) override {}
    std::optional<std::string> ChooseFile() override {
        calls.push_back("dialog");
        return chosen;
    }
    Value GetWidgetProperty(Ctl control, Prop property) override {
        calls.push_back("get " + Name(control, property));
        // Every live read gives "widget", telling a widget read apart from a value the window
        // holds itself.
        return std::string("widget");
    }
    void SetWidgetProperty(Ctl control, Prop property, const Value& value) override {
        calls.push_back("set " + Name(control, property) + "=" + AsText(value));
    }
    void ShowTextColour(Ctl control) override { calls.push_back(std::string("colour ") + ControlName(control)); }
    // The period is read back through GetPeriod, so the entry shows the stored value after any
    // clamping.
    void PeriodSet(Ctl timer) override { calls.push_back("period " + ToText(GetPeriod(timer))); }

    static std::string Name(Ctl control, Prop property) {
        return std::string(ControlName(control)) + "." + PropName(property);
    }
};

TEST(WindowBaseTest, NothingOfADestroyedWindowIsUsedAndTheAlarmHearsOfEveryTry) {
    std::vector<std::pair<Ctl, Prop>> heard;
    RecordingWindow w([&](Ctl c, Prop p) { heard.emplace_back(c, p); });
    w.SetText(Ctl::TargetYear, "2026");
    ASSERT_EQ(w.calls.size(), 1u) << "a live window's widgets are reached";
    w.calls.clear();

    w.MarkDestroyed();
    EXPECT_EQ(w.GetText(Ctl::TargetYear), "");
    EXPECT_EQ(AsText(w.GetProperty(Ctl::OpenDialog, Prop::FileName)), "");
    EXPECT_EQ(w.GetProperty(Ctl::PowerOff, Prop::Ticked), Value{std::int64_t{0}});
    EXPECT_EQ(w.GetPeriod(Ctl::ScheduleTimer), 0);
    w.SetText(Ctl::TargetYear, "2027");
    w.SetPeriod(Ctl::ScheduleTimer, 1000);
    w.SetProperty(Ctl::YearUnit, Prop::TextColour, std::int64_t{255});
    w.SetProperty(Ctl::OpenDialog, Prop::FileName, std::string("a.mp3"));
    EXPECT_THAT(w.calls, IsEmpty()) << "neither widgets, timers nor colours are touched";
    // Eight uses follow the marking, four reads and four writes, and the alarm hears each one, the
    // dialog's file name last.
    EXPECT_EQ(heard.size(), 8u);
    EXPECT_EQ(heard.back(), std::make_pair(Ctl::OpenDialog, Prop::FileName));

    // With no alarm given, the use is still refused.
    RecordingWindow silent;  // the program's own build: no alarm, the use is refused all the same
    silent.MarkDestroyed();
    silent.SetText(Ctl::TargetYear, "2027");
    EXPECT_EQ(silent.GetText(Ctl::TargetYear), "");
    EXPECT_THAT(silent.calls, IsEmpty());
}

TEST(WindowBaseTest, TheDialogsFileNameIsItsTextAndStaysOffTheWidgets) {
    RecordingWindow w;
    w.SetProperty(Ctl::OpenDialog, Prop::FileName, std::string("C:\\a.mp3"));
    EXPECT_EQ(w.GetText(Ctl::OpenDialog), "C:\\a.mp3");
    w.SetText(Ctl::OpenDialog, "D:\\b.exe");
    EXPECT_EQ(AsText(w.GetProperty(Ctl::OpenDialog, Prop::FileName)), "D:\\b.exe");
    // The dialog's file name is held by the window, so neither the property nor its text reaches a
    // widget.
    EXPECT_THAT(w.calls, IsEmpty());

    EXPECT_EQ(w.GetText(Ctl::TaskPath), "widget");
    w.SetTicked(Ctl::StartWithSession, true);
    // A tick goes to the widget as 1.
    EXPECT_THAT(w.calls, ElementsAre("get 编辑框1.Text", "set 选择框4.Ticked=1"));
}

TEST(WindowBaseTest, TheDialogsChoiceBecomesItsFileNameAndACancelLeavesTheOldOne) {
    RecordingWindow w;
    w.chosen = "C:\a.mp3";
    EXPECT_TRUE(w.ShowOpenDialog());
    w.chosen.reset();
    EXPECT_FALSE(w.ShowOpenDialog());
    EXPECT_EQ(w.GetText(Ctl::OpenDialog), "C:\a.mp3");
    w.MarkDestroyed();
    w.chosen = "C:\b.mp3";
    EXPECT_FALSE(w.ShowOpenDialog()) << "no dialog for a window that is gone";
    // Only the first two calls open a dialog. After a cancel the earlier choice stays, and a
    // destroyed window opens none.
    EXPECT_THAT(w.calls, ElementsAre("dialog", "dialog"));
}

TEST(WindowBaseTest, PeriodsBelongToTheThreeTimersAndNeverGoBelowZero) {
    RecordingWindow w;
    EXPECT_EQ(w.GetPeriod(Ctl::ClockTimer), 0) << "stopped until set";
    w.SetPeriod(Ctl::ClockTimer, 1000);
    w.SetPeriod(Ctl::ReminderTimer, -5);
    w.SetPeriod(Ctl::TargetYear, 1000);  // no timer: nothing
    EXPECT_EQ(w.GetPeriod(Ctl::ClockTimer), 1000);
    EXPECT_EQ(w.GetPeriod(Ctl::ReminderTimer), 0);
    EXPECT_EQ(w.GetPeriod(Ctl::ScheduleTimer), 0);
    EXPECT_EQ(w.GetPeriod(Ctl::TargetYear), 0);
    // A negative period is stored and reported as 0. A control that is no timer is ignored without
    // any call.
    EXPECT_THAT(w.calls, ElementsAre("period 1000", "period 0")) << "each set starts its timer anew";
}

TEST(WindowBaseTest, APositionReachesTheWidgetAsAPercentage) {
    RecordingWindow w;
    for (std::int64_t position : {std::int64_t{-5}, std::int64_t{40}, std::int64_t{250}})
        w.SetProperty(Ctl::CpuLoadBar, Prop::Position, position);
    // Positions are clamped to 0 to 100 before they reach the widget.
    EXPECT_THAT(w.calls, ElementsAre("set 渐变进度条1.Position=0", "set 渐变进度条1.Position=40",
                                     "set 渐变进度条1.Position=100"));
}

TEST(WindowBaseTest, TextColoursStartFromTheLayoutAndTheWindowItselfHasNone) {
    RecordingWindow w;
    for (const ControlSpec& spec : Layout())
        EXPECT_EQ(AsInteger(w.GetProperty(spec.name, Prop::TextColour)), spec.textColour);
    EXPECT_EQ(w.TextColourOf(Ctl::Count), kNoColour);

    w.SetProperty(Ctl::YearUnit, Prop::TextColour, kRed);
    w.SetProperty(Ctl::MainWindow, Prop::TextColour, kRed);
    EXPECT_EQ(w.TextColourOf(Ctl::YearUnit), kRed);
    EXPECT_EQ(w.TextColourOf(Ctl::MainWindow), kNoColour);
    // Only the label's change is shown; the main window's colour is ignored and stays kNoColour.
    EXPECT_THAT(w.calls, ElementsAre("colour 标签1"));
}

// The state as the handlers that the window's gate runs see it.
ScheduleState g_seen;
// Runs through the window's gate to fill the state, so the test can see whether End clears it.
void Fill(Context& ctx) {
    ctx.state.targetDigits = "202612130905";
    ctx.state.echoHost = "www.baidu.com";
}
void Look(Context& ctx) {
    g_seen = ctx.state;
}

TEST(WindowBaseTest, TheEndReleasesTheStateAndStopsTheMusicOnce) {
    RecordingWindow w;
    ASSERT_TRUE(w.Gate().Input(&Fill));
    EXPECT_FALSE(w.Ended());
    EXPECT_TRUE(w.End());
    // End answers true only the first time, so the music stops once however many paths end the
    // program.
    EXPECT_FALSE(w.End()) << "the session's end and the loop's end both reach it";
    EXPECT_TRUE(w.Ended());
    ASSERT_TRUE(w.Gate().Input(&Look));
    EXPECT_EQ(g_seen.targetDigits, "");
    EXPECT_EQ(g_seen.echoHost, "");
    EXPECT_THAT(w.log.entries, ElementsAre("StopMusic"));
}

}  // namespace
}  // namespace tavro::test

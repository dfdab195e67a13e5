// Save, "默认" and start-up against the fakes, with the settings file on disk through the real INI code.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control_names.h"
#include "core/files.h"
#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

// Key names of the settings file in the order they stand in it.
std::vector<std::string> KeysInFile(const std::string& bytes) {
    std::vector<std::string> keys;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Lines are split at LF only; with CRLF the CR stays at the end of the value, after the
        // '=', so the key is unaffected.
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        const std::size_t eq = line.find('=');
        // Empty lines, section headers and lines without '=' hold no key.
        if (line.empty() || line[0] == '[' || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        keys.push_back(key);
    }
    return keys;
}

const std::vector<Ctl> kOptionBoxes = {Ctl::MinimiseToTray, Ctl::SyncTime, Ctl::Reminder, Ctl::StartWithSession};
// The six power buttons in the order RunPowerAction reads them.
const std::vector<Ctl> kActionButtons = {Ctl::PowerOff, Ctl::Restart,    Ctl::LogOff,
                                         Ctl::Standby,  Ctl::DisplayOff, Ctl::MonitorOff};

// parts must hold at least five texts, in year, month, day, hour, minute order.
void TypeTarget(FakeWindow& w, const std::vector<std::string>& parts) {
    const Ctl boxes[] = {Ctl::TargetYear, Ctl::TargetMonth, Ctl::TargetDay, Ctl::TargetHour, Ctl::TargetMinute};
    for (std::size_t i = 0; i < 5; ++i) w.PutText(boxes[i], parts[i]);
}

std::vector<std::string> TargetInBoxes(const FakeWindow& w) {
    return {w.TextOf(Ctl::TargetYear), w.TextOf(Ctl::TargetMonth), w.TextOf(Ctl::TargetDay), w.TextOf(Ctl::TargetHour),
            w.TextOf(Ctl::TargetMinute)};
}

// What Save does that anyone outside could see, in order.
std::vector<std::string> SaveEffects(const CallLog& log) {
    // Keeps the calls an outside observer sees: control sets, whole-file writes, messages, fetches
    // and the session-start switch.
    return log.Only({"set ", "WriteIni", "ShowMessage", "FetchPage", "SetStartWithSession"});
}

// With no settings file, start-up writes the five target keys from the clock without leading
// zeros, so 09:05:07 becomes hour 9 and min 5; it fills the boxes with the same texts and leaves
// every option unticked.
TEST(Startup, FirstStartWritesTheCurrentMinuteWithoutLeadingZeros) {
    Harness h;
    h.clock.now = DateTime{2024, 5, 3, 9, 5, 7, 0};
    ASSERT_FALSE(h.settings.Bytes());

    InitMainWindow(h.ctx);

    const auto bytes = h.settings.Bytes();
    ASSERT_TRUE(bytes);
    EXPECT_THAT(KeysInFile(*bytes), ElementsAre("years", "month", "day", "hour", "min"));
    for (auto [key, value] : {std::pair{"years", "2024"}, {"month", "5"}, {"day", "3"}, {"hour", "9"}, {"min", "5"}}) {
        EXPECT_EQ(h.Stored(key), value) << key;
    }
    EXPECT_THAT(TargetInBoxes(h.window), ElementsAre("2024", "5", "3", "9", "5"));
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), "");
    for (Ctl c : kOptionBoxes) EXPECT_EQ(h.window.NumberOf(c, Prop::Ticked), 0) << ControlName(c);
    // Only the clock runs; the schedule and the reminder wait for Save.
    EXPECT_EQ(h.window.NumberOf(Ctl::ClockTimer, Prop::Period), 1000);
    EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 0);
    EXPECT_EQ(h.window.NumberOf(Ctl::ReminderTimer, Prop::Period), 0);
    // The reset time is the same moment the target was taken from.
    EXPECT_EQ(h.state.resetTime, h.clock.now);
    // The computer facts come before the settings.
    EXPECT_LT(h.log.IndexOf("ComputerName"), h.log.IndexOf("SettingsExist"));
}

// A temporary file beside the settings file, left by an interrupted write, is removed before the
// settings are read, and the value in the real file still loads.
TEST(Startup, ATemporaryFileLeftByAKilledSaveIsGoneAfterTheNextStart) {
    Harness h;
    h.Store("min", "30");
    const std::string leftover = h.settings.Path() + ".~tmp4000000000";
    ASSERT_TRUE(ReplaceFileContents(leftover, "[config]\r\nmi"));

    InitMainWindow(h.ctx);

    EXPECT_FALSE(PathIsFile(leftover));
    EXPECT_EQ(h.window.TextOf(Ctl::TargetMinute), "30");
    EXPECT_LT(h.log.IndexOf("RemoveInterruptedWrites"), h.log.IndexOf("SettingsExist"));
}

// A file that holds only the action keys gives empty boxes with the options and buttons unticked,
// and nothing is written to it.
TEST(Startup, FileWithOnlyActionKeysLeavesEverythingEmpty) {
    Harness h;
    for (const char* key : {"Guanji", "reboot", "Zhuxiao", "Daiji", "Xianshiqi", "Js"}) h.Store(key, "1");

    RestoreSettings(h.ctx);

    EXPECT_THAT(TargetInBoxes(h.window), ElementsAre("", "", "", "", ""));
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), "");
    for (Ctl c : kOptionBoxes) EXPECT_EQ(h.window.NumberOf(c, Prop::Ticked), 0) << ControlName(c);
    // The action is chosen afresh in every run.
    for (Ctl c : kActionButtons) EXPECT_EQ(h.window.NumberOf(c, Prop::Ticked), 0) << ControlName(c);
    EXPECT_EQ(h.log.Count("WriteIni"), 0) << "an existing file gets no defaults";
}

// A switch is ticked only when its stored value reads as the number 1, so 01 counts while 2, yes,
// empty and absent do not; the other three switches stay unticked in every case.
TEST(Startup, OptionSwitchTicksOnlyOnOne) {
    struct Row {
        std::optional<std::string> stored;
        bool ticked;
    };
    const Row rows[] = {{"1", true},  {"01", true},   {"0", false},         {"", false},
                        {"2", false}, {"yes", false}, {std::nullopt, false}};
    const std::pair<const char*, Ctl> switches[] = {{"zxh", Ctl::MinimiseToTray},
                                                    {"tongbu", Ctl::SyncTime},
                                                    {"Tishi", Ctl::Reminder},
                                                    {"run", Ctl::StartWithSession}};
    for (const auto& [key, box] : switches) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(key) + "=" + r.stored.value_or("<absent>"));
            Harness h;
            h.Store("years", "2024");
            if (r.stored) h.Store(key, *r.stored);
            RestoreSettings(h.ctx);
            for (const auto& [otherKey, otherBox] : switches) {
                const bool expected = otherBox == box && r.ticked;
                EXPECT_EQ(h.window.NumberOf(otherBox, Prop::Ticked), expected ? 1 : 0) << otherKey;
            }
        }
    }
}

// A start followed by Save leaves sixteen keys: the five target parts, path, the four switches and
// the six action buttons.
TEST(Startup, StartUpThenSaveHoldsTheSixteenKeysInOrder) {
    Harness h;
    InitMainWindow(h.ctx);
    SaveSettings(h.ctx);

    const auto bytes = h.settings.Bytes();
    ASSERT_TRUE(bytes);
    EXPECT_THAT(KeysInFile(*bytes),
                ElementsAre("years", "month", "day", "hour", "min", "path", "zxh", "tongbu", "Tishi", "run", "Guanji",
                            "reboot", "Zhuxiao", "Daiji", "Xianshiqi", "Js"));
}

// Texts go to the file as typed, so min 05 keeps its zero, and they come back unchanged on the
// next start; an empty path is still written as a key.
TEST(Save, TextsAreStoredAndRestoredAsTyped) {
    Harness h;
    TypeTarget(h.window, {"2024", "5", "3", "14", "05"});
    h.window.PutText(Ctl::TaskPath, "");
    for (Ctl c : kOptionBoxes) h.window.PutTicked(c, c != Ctl::SyncTime);  // no network synchronisation here
    SaveSettings(h.ctx);
    EXPECT_EQ(h.Stored("min"), "05");
    EXPECT_THAT(KeysInFile(*h.settings.Bytes()), Contains("path"));

    // Restart begins a new run over the same file; the leftover text shows that the start
    // overwrites the box with the stored empty path.
    h.Restart();
    h.window.PutText(Ctl::TaskPath, "left over");
    InitMainWindow(h.ctx);

    EXPECT_THAT(TargetInBoxes(h.window), ElementsAre("2024", "5", "3", "14", "05"));
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), "");
    for (Ctl c : kOptionBoxes) EXPECT_EQ(h.window.NumberOf(c, Prop::Ticked), c != Ctl::SyncTime) << ControlName(c);
    EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 0) << "a start never arms the schedule";
}

// Save sets the schedule and reminder timers, writes the target and confirms, and only then writes
// the path and reads the switches and buttons; so the Restart chosen during the confirmation is
// stored as reboot=1. Network sync and the session switch follow.
TEST(Save, StepsInOrderReadingEachControlWhenItIsUsed) {
    Harness h;
    h.clock.now = DateTime{2024, 5, 3, 14, 28, 10, 0};
    TypeTarget(h.window, {"2024", "5", "3", "14", "30"});
    h.window.PutText(Ctl::TaskPath, "notepad.exe");
    h.window.PutTicked(Ctl::Reminder, true);
    h.window.PutTicked(Ctl::SyncTime, true);
    h.window.PutTicked(Ctl::StartWithSession, true);
    h.window.PutTicked(Ctl::PowerOff, true);
    h.network.httpBody = std::nullopt;
    // The user switches the action while the confirmation is open: the switches are read after it.
    h.window.duringMessage = [&] {
        h.window.duringMessage = nullptr;
        h.window.PutTicked(Ctl::PowerOff, false);
        h.window.PutTicked(Ctl::Restart, true);
    };

    SaveSettings(h.ctx);

    EXPECT_THAT(SaveEffects(h.log), ElementsAreArray(std::vector<std::string>{
                                        "set 时钟定时.Period=1000",
                                        "set 时钟提示.Period=1000",
                                        // Three replacements of the file, each whole.
                                        "WriteIni(years=2024|month=5|day=3|hour=14|min=30)",
                                        "ShowMessage(您的设置已经生效,最小化到托盘!|提示)",
                                        "WriteIni(path=notepad.exe)",
                                        "WriteIni(zxh=0|tongbu=1|Tishi=1|run=1|Guanji=0|reboot=1|Zhuxiao=0|Daiji=0|"
                                        "Xianshiqi=0|Js=0)",
                                        "set 标签时间.TextColour=255",
                                        "set 标签时间.Text=取网络时间进行中...",
                                        "FetchPage(http://www.beijing-time.org/stime.asp)",
                                        "ShowMessage(取网络时间失败！链接网络不成功！|网络校时：)",
                                        "set 标签时间.Text=取网络时间失败！",
                                        "SetStartWithSession(on)",
                                    }));
    // 14:30 against 14:28 gives 2, which is why the reminder timer was started.
    EXPECT_EQ(h.state.reminderDifference, 2);
}

// The tick decides, on every Save: an unticked Save takes the program out of the session's start again.
TEST(Save, StartWithTheSessionFollowsItsTick) {
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked);
        Harness h;
        h.window.PutTicked(Ctl::StartWithSession, ticked);
        SaveSettings(h.ctx);
        EXPECT_THAT(h.log.Only({"SetStartWithSession"}),
                    ElementsAre(ticked ? "SetStartWithSession(on)" : "SetStartWithSession(off)"));
    }
}

// With the reminder unticked, Save reuses the difference left by an earlier Save and starts the
// reminder timer only when that difference is 2.
TEST(Save, ReminderTimerFollowsTheStoredDifferenceOnEverySave) {
    struct Row {
        std::int32_t left;  // by an earlier Save
        bool started;
    };
    for (const Row& r : {Row{2, true}, Row{3, false}, Row{0, false}}) {
        SCOPED_TRACE(r.left);
        Harness h;
        h.state.reminderDifference = r.left;
        SaveSettings(h.ctx);  // Reminder unticked: the difference is not computed again
        EXPECT_EQ(h.log.Count("set 时钟提示.Period=1000"), r.started ? 1 : 0);
        EXPECT_EQ(h.state.reminderDifference, r.left);
    }
}

// Only the target's write decides the confirmation; any other failing write leaves no trace.
TEST(Save, WriteFailures) {
    Harness reference;
    SaveSettings(reference.ctx);
    const auto normal = SaveEffects(reference.log);
    ASSERT_THAT(normal, Contains("ShowMessage(您的设置已经生效,最小化到托盘!|提示)"));

    // A failing years or min write takes only the confirmation message out of the effects, and
    // none of the five target keys is stored.
    for (const char* key : {"years", "min"}) {
        SCOPED_TRACE(key);
        Harness h;
        h.settings.failingKeys = {key};
        SaveSettings(h.ctx);
        auto expected = normal;
        expected.erase(std::find(expected.begin(), expected.end(), "ShowMessage(您的设置已经生效,最小化到托盘!|提示)"));
        EXPECT_EQ(SaveEffects(h.log), expected);
        // All five or none: the write that failed left no part of the target behind.
        for (const char* timeKey : {"years", "month", "day", "hour", "min"})
            EXPECT_EQ(h.Stored(timeKey), "") << timeKey;
    }
    // A failing write of path, a switch or an action key changes nothing visible: the effects
    // equal those of the reference run.
    for (const char* key : {"path", "zxh", "Js"}) {
        SCOPED_TRACE(key);
        Harness h;
        h.settings.failingKeys = {key};
        SaveSettings(h.ctx);
        EXPECT_EQ(SaveEffects(h.log), normal);
    }
}

// All five texts come from one clock read, so 00:00:59.999 gives hour 0 and min 0; no file is
// written and the schedule timer is untouched.
TEST(Default, FillsTheBoxesFromOneMomentAndStoresNothing) {
    Harness h;
    h.clock.now = DateTime{2025, 1, 9, 0, 0, 59, 999};
    FillTargetWithNow(h.ctx);
    EXPECT_THAT(TargetInBoxes(h.window), ElementsAre("2025", "1", "9", "0", "0"));
    EXPECT_EQ(h.log.Count("Now"), 1);
    EXPECT_EQ(h.state.resetTime, h.clock.now);
    EXPECT_FALSE(h.settings.Bytes());
    EXPECT_EQ(h.log.Count("set 时钟定时"), 0);
}

// Fill and Save in the same minute: one second later the tick finds the exact match, runs PowerOff
// as code 1 and disarms the timer.
TEST(Default, ThenSaveInTheSameMinuteFiresAtTheNextTick) {
    Harness h;
    h.window.PutTicked(Ctl::PowerOff, true);
    FillTargetWithNow(h.ctx);
    SaveSettings(h.ctx);
    h.clock.now.second += 1;
    CheckSchedule(h.ctx);
    EXPECT_EQ(h.log.Count("ShutdownSystem(1)"), 1);
    EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 0);
}

}  // namespace
}  // namespace tavro::test

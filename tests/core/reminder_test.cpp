// The advance reminder: the difference at Save, the balloon and the notice.
#include "scheduler/reminder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;

// Five box texts as typed, so rows can hold decimals and empty texts.
struct Target {
    const char *year, *month, *day, *hour, *minute;
};

// Writes the five texts into the target boxes that ComputeReminderDifference reads.
void Type(FakeWindow& w, const Target& t) {
    w.PutText(Ctl::TargetYear, t.year);
    w.PutText(Ctl::TargetMonth, t.month);
    w.PutText(Ctl::TargetDay, t.day);
    w.PutText(Ctl::TargetHour, t.hour);
    w.PutText(Ctl::TargetMinute, t.minute);
}

// The boxes being saved against the clock of this Save, joined without separators: only the same year, month, day
// and hour with minute texts of one length count minutes.
TEST(ReminderDifference, FromTheBoxesAndTheClockOfThisSave) {
    struct Row {
        Target target;
        DateTime now;
        std::int32_t difference;
    };
    const DateTime at1428{2024, 5, 3, 14, 28, 40, 0};  // "2024531428"
    // Each difference is the joined target texts minus the joined clock texts, e.g. 2024531430 -
    // 2024531428 = 2; 14:59 against 15:01 gives 2024531501 - 2024531459 = 42, and minute 8 joins
    // to nine digits, so 2024531410 - 202453148 = 1822078262.
    const Row rows[] = {
        {{"2024", "5", "3", "14", "30"}, at1428, 2},
        {{"2024", "5", "3", "14", "29"}, at1428, 1},
        {{"2024", "5", "3", "14", "31"}, at1428, 3},
        {{"2024", "5", "3", "14", "28"}, at1428, 0},
        {{"2024", "5", "3", "14", "26"}, at1428, -2},
        {{"2024", "5", "3", "14", "30.7"}, at1428, 2},   // 2.7 truncates to 2
        {{"2024", "5", "3", "14", "29.9"}, at1428, 1},   // 1.9 to 1
        {{"2024", "5", "3", "14", "25.3"}, at1428, -2},  // -2.7 toward zero
        {{"6319", "4", "98", "7", "26"}, at1428, 2},     // 2 + 2^32: only the low 32 bits are kept
        {{"2024", "5", "3", "15", "01"}, {2024, 5, 3, 14, 59, 0, 0}, 42},
        {{"2024", "5", "3", "14", "10"}, {2024, 5, 3, 14, 8, 0, 0}, 1822078262},  // "10" against "8"
        {{"", "", "", "", ""}, at1428, -2024531428},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.target.hour) + ":" + r.target.minute);
        Harness h;
        Type(h.window, r.target);
        h.clock.now = r.now;

        // The difference is truncated toward zero and only its low 32 bits are stored: 6319498726
        // - 2024531428 = 4294967298 becomes 2, and all-empty boxes leave 0 - 2024531428.
        ComputeReminderDifference(h.ctx);

        EXPECT_EQ(h.state.reminderDifference, r.difference);
    }
}

// The difference comes from the boxes and the clock of this Save, not from the copies the last
// schedule tick left in the state; the joined texts are written back to targetDigits and
// currentDigits.
TEST(ReminderDifference, IgnoresWhatTheLastScheduleTickSaw) {
    Harness h;
    // The last tick's copies would give exactly 2; the boxes being saved are ten minutes ahead.
    h.state.target = {"2024", "5", "3", "14", "30"};
    h.state.current = {"2024", "5", "3", "14", "28"};
    Type(h.window, {"2024", "5", "3", "14", "38"});
    h.clock.now = DateTime{2024, 5, 3, 14, 28, 0, 0};

    ComputeReminderDifference(h.ctx);

    EXPECT_EQ(h.state.targetDigits, "2024531438");
    EXPECT_EQ(h.state.currentDigits, "2024531428");
    EXPECT_EQ(h.state.reminderDifference, 10);
}

// A first Save exactly two minutes ahead, with the reminder ticked, starts the reminder timer at
// 1000 ms.
TEST(ReminderDifference, FirstSaveTwoMinutesAheadStartsTheReminder) {
    Harness h;
    h.clock.now = DateTime{2024, 5, 3, 14, 28, 0, 0};
    Type(h.window, {"2024", "5", "3", "14", "30"});
    h.window.PutTicked(Ctl::Reminder, true);
    SaveSettings(h.ctx);
    EXPECT_EQ(h.window.NumberOf(Ctl::ReminderTimer, Prop::Period), 1000);
}

// Fractions are cut toward zero and the low 32 bits of the whole number kept: 4294967295 gives -1,
// -4294967294 gives 2, and 2^63 - 1024 gives -1024; values at or beyond plus or minus 2^63, the
// infinities and NaN store 0.
TEST(ReminderDifference, StoredValueOfADouble) {
    struct Row {
        double difference;
        std::int32_t stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {2.999, 2},
        {-0.5, 0},
        {2147483648.0, std::numeric_limits<std::int32_t>::min()},
        {4294967295.0, -1},
        {-4294967294.0, 2},
        {9223372036854774784.0, -1024},  // the largest double below 2^63 still converts
        {9223372036854775808.0, 0},      // 2^63 itself is out of range
        {-9223372036854775808.0, 0},
        {1e300, 0},
        {inf, 0},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(StoredReminderDifference(r.difference), r.stored) << r.difference;
    }
}

// The balloon joins the five fact boxes with CR LF and appends the stored target; with the target
// cleared, only the unit characters remain.
TEST(ReminderBalloon, ComputerFactsAndTheStoredTarget) {
    Harness h;
    h.window.PutText(Ctl::ComputerName, "BUILD-PC");
    h.window.PutText(Ctl::ProcessorName, "Test CPU");
    h.window.PutText(Ctl::MemorySize, "8192MB");
    h.window.PutText(Ctl::IpAddress, "192.168.1.20");
    h.window.PutText(Ctl::Latency, " 12 毫秒");
    h.state.target = {"2024", "5", "3", "14", "30"};

    ShowReminderBalloon(h.ctx);
    h.state.target = {};
    ShowReminderBalloon(h.ctx);

    const std::string facts =
        "计算机名: BUILD-PC\r\n处理器名:Test CPU\r\n内存大小:8192MB\r\nIP地址:192.168.1.20\r\n网络延迟： 12 毫秒";
    EXPECT_THAT(h.log.Only({"ShowTrayBalloon"}),
                ElementsAre("ShowTrayBalloon(计算机信息|" + facts + "\r\n关机时间：2024年5月3日14时30分)",
                            "ShowTrayBalloon(计算机信息|" + facts + "\r\n关机时间：年月日时分)"));
    EXPECT_EQ(h.log.Count("set "), 0) << "the balloon's timer keeps running";
}

// The notice shows one fixed text whether or not the reminder box is ticked, and logs nothing
// else.
TEST(AdvancedNotice, SameMessageWhateverTheBoxState) {
    Harness h;
    ShowAdvancedNotice(h.ctx);
    h.window.PutTicked(Ctl::Reminder, true);
    ShowAdvancedNotice(h.ctx);
    const std::string message =
        "ShowMessage(自定义提示时间,提示类型,提示方式,更多功能,将下一版本开发.\r\n本版本系统默认提前2分钟提示信息！\r\n"
        "感谢您的支持,蓝杉网络科技|提示)";
    EXPECT_THAT(h.log.entries, ElementsAre(message, message));
}

}  // namespace
}  // namespace tavro::test

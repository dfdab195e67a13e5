// The schedule check: the target as stored texts against the current minute as decimal texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;

// Each key is optional: nullopt means that key is not written to the settings file at all.
struct Stored {
    std::optional<std::string> years, month, day, hour, min;
};

// Stores only the keys that hold a value, so a row can leave single keys, or all five, absent.
void StoreTarget(Harness& h, const Stored& s) {
    const std::pair<const char*, const std::optional<std::string>*> keys[] = {
        {"years", &s.years}, {"month", &s.month}, {"day", &s.day}, {"hour", &s.hour}, {"min", &s.min}};
    for (const auto& [key, value] : keys) {
        if (*value) h.Store(key, **value);
    }
}

// Armed, with an action and a task chosen, as Save leaves things.
void Arm(Harness& h) {
    // A 1000 ms period is the armed state; a match sets it to 0, which the rows check.
    h.window.Put(Ctl::ScheduleTimer, Prop::Period, std::int64_t{1000});
    h.window.PutTicked(Ctl::PowerOff, true);
    h.window.Put(Ctl::TaskKind, Prop::SelectedIndex, std::int64_t{0});
    h.window.PutText(Ctl::TaskPath, "game.exe");
}

// The stored texts must equal the current minute's numbers in decimal without leading zeros, so
// month 05 or hour 00 never match; the seconds within the minute do not matter.
TEST(Schedule, MatchesOnlyTheExactDecimalTexts) {
    struct Row {
        const char* name;
        Stored stored;
        DateTime now;
        bool fires;
        bool noFile = false;
    };
    const DateTime evening{2024, 5, 17, 22, 30, 45, 0};
    const DateTime earlyMorning{2024, 5, 17, 0, 5, 0, 0};
    const Row rows[] = {
        {"exact", {"2024", "5", "17", "22", "30"}, evening, true},
        {"first second of the minute", {"2024", "5", "17", "22", "30"}, {2024, 5, 17, 22, 30, 0, 0}, true},
        {"month with a leading zero", {"2024", "05", "17", "22", "30"}, evening, false},
        {"minute 00", {"2024", "5", "17", "22", "00"}, {2024, 5, 17, 22, 0, 10, 0}, false},
        {"hour 0", {"2024", "5", "17", "0", "5"}, earlyMorning, true},
        {"hour 00", {"2024", "5", "17", "00", "5"}, earlyMorning, false},
        {"two-digit year", {"24", "5", "17", "22", "30"}, evening, false},
        {"other day", {"2024", "5", "18", "22", "30"}, evening, false},
        {"minute passed", {"2024", "5", "17", "22", "29"}, evening, false},
        {"minute absent", {"2024", "5", "17", "22", std::nullopt}, evening, false},
        {"all absent", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, evening, false, false},
        {"no file", {}, evening, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        // The all-absent row still stores this path key, so its file exists but holds no target;
        // only the no-file row has no file at all.
        if (!r.noFile) h.Store("path", "x");  // the file exists
        StoreTarget(h, r.stored);
        Arm(h);
        h.clock.now = r.now;

        CheckSchedule(h.ctx);

        // On a match the power action runs first, then the task, and then the schedule timer is
        // disarmed.
        if (r.fires) {
            EXPECT_THAT(h.log.Only({"ShutdownSystem", "EndProcesses", "set "}),
                        ElementsAre("ShutdownSystem(1)", "EndProcesses(game.exe)", "set 时钟定时.Period=0"));
        } else {
            EXPECT_THAT(h.log.Only({"ShutdownSystem", "EndProcesses", "set "}), ElementsAre());
            EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 1000);
        }
    }
}

// Each tick reads all five keys in one read and leaves its copies of the target and of the current
// minute in the state; an edit to the file between ticks is used on the next tick.
TEST(Schedule, ReadsTheFileAfreshEveryTickAndKeepsWhatItSaw) {
    Harness h;
    StoreTarget(h, {"2024", "5", "17", "22", "31"});
    Arm(h);
    h.clock.now = DateTime{2024, 5, 17, 22, 30, 5, 0};

    CheckSchedule(h.ctx);
    EXPECT_EQ(h.log.Count("ShutdownSystem"), 0);
    // One reading of the file per tick, for all five keys.
    EXPECT_THAT(h.log.Only({"ReadIni"}), ElementsAre("ReadIni(years|month|day|hour|min)"));
    EXPECT_EQ(h.state.target.minute, "31");
    EXPECT_EQ(h.state.current.year, "2024");
    EXPECT_EQ(h.state.current.hour, "22");
    EXPECT_EQ(h.state.current.minute, "30");

    h.Store("min", "30");  // edited by hand while armed
    CheckSchedule(h.ctx);
    EXPECT_EQ(h.log.Count("ShutdownSystem(1)"), 1);
    EXPECT_EQ(h.state.target.minute, "30");
}

// With no action ticked, a match still runs the task and stops the timer.
TEST(Schedule, MatchWithoutActionStillRunsTheTaskAndDisarms) {
    Harness h;
    StoreTarget(h, {"2024", "5", "17", "22", "30"});
    Arm(h);
    h.window.PutTicked(Ctl::PowerOff, false);
    h.clock.now = DateTime{2024, 5, 17, 22, 30, 0, 0};

    CheckSchedule(h.ctx);

    EXPECT_EQ(h.log.Count("ShutdownSystem"), 0);
    EXPECT_EQ(h.log.Count("EndProcesses(game.exe)"), 1);
    EXPECT_EQ(h.window.NumberOf(Ctl::ScheduleTimer, Prop::Period), 0);
}

}  // namespace
}  // namespace tavro::test

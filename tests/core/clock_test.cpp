// The live clock and the computer information panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;

// Zero memory and an empty address show that the panel prints whatever the facts return, "0MB" and
// an empty label, while the log proves the timer is armed first and each fact is asked just before
// its label.
TEST(ComputerInfo, FilledOnceWithTheAskedArguments) {
    Harness h;
    h.facts.memoryMB = 0;
    h.facts.ipAddress = "";

    FillComputerInfo(h.ctx);

    EXPECT_THAT(h.log.entries, ElementsAre("set 时钟当前时间.Period=1000", "ComputerName", "set 标签13.Text=BUILD-PC",
                                           "ProcessorName", "set 标签14.Text=Test CPU @ 2.40GHz", "MemorySizeMB",
                                           "set 标签16.Text=0MB", "LocalIpAddress", "set 标签19.Text="));
}

// 5 May 2024 is a Sunday, so the name picked is "星期天"; the red colour set beforehand must survive,
// because the tick only sets text.
TEST(ClockTick, LatencyClockWithWeekdayAndLoad) {
    Harness h;
    h.clock.now = DateTime{2024, 5, 5, 9, 5, 7, 0};        // a Sunday
    h.window.Put(Ctl::ClockLine, Prop::TextColour, kRed);  // left by a failed synchronisation

    ClockTick(h.ctx);

    EXPECT_EQ(h.window.TextOf(Ctl::Latency), " 12 毫秒");
    EXPECT_EQ(h.window.TextOf(Ctl::ClockLine), "2024-05-05 09:05:07  星期天");
    EXPECT_EQ(h.window.NumberOf(Ctl::CpuLoadBar, Prop::Position), 37);
    EXPECT_EQ(h.window.NumberOf(Ctl::ClockLine, Prop::TextColour), kRed);
    // The weekday is taken before the echo, the clock text after it.
    EXPECT_THAT(h.log.Only({"Now", "EchoMs", "CpuUsage"}),
                ElementsAre("Now", "EchoMs(www.baidu.com)", "Now", "CpuUsage"));
}

// The first tick caches the stored host; the later store never reaches the second echo, and -1 is
// shown unchanged.
TEST(ClockTick, NoAnswerAndAConfiguredHostReadAtTheFirstTickOnly) {
    Harness h;
    h.Store("pinghost", "127.0.0.1");
    h.network.echoMs = -1;
    ClockTick(h.ctx);
    EXPECT_EQ(h.window.TextOf(Ctl::Latency), " -1 毫秒");
    h.Store("pinghost", "192.0.2.1");
    ClockTick(h.ctx);
    EXPECT_THAT(h.log.Only({"EchoMs"}), ElementsAre("EchoMs(127.0.0.1)", "EchoMs(127.0.0.1)"));
    EXPECT_EQ(h.log.Count("ReadIni"), 1) << "the settings file is not opened every second for the host";
}

// The 5th to the 11th cover each weekday once, at the day's last second.
TEST(ClockTick, WeekdayNames) {
    const char* names[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int i = 0; i < 7; ++i) {
        Harness h;
        h.clock.now = DateTime{2024, 5, 5 + i, 23, 59, 59, 0};  // Sunday 5 May to Saturday 11 May
        UpdateWeekdayName(h.ctx);
        EXPECT_EQ(h.state.weekdayName, names[i]) << h.clock.now.day;
    }
}

}  // namespace
}  // namespace tavro::test

// Setting the clock from the time page: captions, colours, messages and the moment set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/codec.h"
#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A time page in the shape the parser walks: the marker, five "document.write('" (the date after the second),
// and the three assignments after the fifth. GBK bytes, as the server sends them.
std::string SectionText(const std::string& date, const std::string& assignments, int writes = 5) {
    std::string s = "<script>";
    // pieces[1] ends in the date, so it is what the parser takes after the second write; the other
    // four pieces only have to be there to make up the count of five writes.
    const std::string pieces[] = {"星期五')", date + "')", "&nbsp;')", "')", "<b>')"};
    // With writes below five, the fifth document.write is left out, so the assignments no longer
    // follow a fifth write; the "four writes" row fails the parse this way.
    for (int i = 0; i < writes; ++i) s += "document.write('" + pieces[i];
    return s + assignments + "</script>";
}

// Puts the section after the half-width-colon marker and converts the whole page to GBK, the bytes
// the parser is fed; failing rows leave out one of these, with a full-width colon or with plain
// UTF-8 bytes.
std::string Page(const std::string& section) {
    return Utf8ToGbk("<html><body>北京时间 服务器时间:" + section + "</body></html>");
}

// Blanks around each '=' are part of the accepted form; the "hour without blanks" row shows that
// "hrs=14" makes the whole parse fail.
const char kAssignments[] = "var hrs = 14;var min = 05;var sec = 09;";

// Keeps only the caption, event-pump, fetch, message and clock calls, so the order of outside
// effects can be compared without the incidental reads.
std::vector<std::string> SyncEffects(const CallLog& log) {
    return log.Only({"set 标签时间", "ProcessPendingEvents", "FetchPage", "ShowMessage", "SetSystemClock"});
}

TEST(NetworkTime, SuccessSetsThePageTimePlusTheTimeTheBoxStayedOpen) {
    Harness h;
    h.network.httpBody = Page(SectionText("2024年5月3日", kAssignments));
    std::int64_t colourWhileOpen = -1;
    std::string captionWhileOpen;
    // Runs while the message box is open: it captures the caption and colour at that moment and
    // moves the monotonic clock 61234 ms forward, and that time must be added to the moment set.
    h.window.duringMessage = [&] {
        colourWhileOpen = h.window.NumberOf(Ctl::ClockLine, Prop::TextColour);
        captionWhileOpen = h.window.TextOf(Ctl::ClockLine);
        h.clock.monotonicMs += 61234;  // the user reads the box for a minute
    };

    SyncNetworkTime(h.ctx);

    // 14:05:09 from the page plus 61.234 s with the box open gives 14:06:10.234; the caption turns
    // green only after the clock has been set.
    EXPECT_THAT(SyncEffects(h.log), ElementsAreArray(std::vector<std::string>{
                                        "set 标签时间.TextColour=255",
                                        "set 标签时间.Text=取网络时间进行中...",
                                        "ProcessPendingEvents",
                                        "FetchPage(http://www.beijing-time.org/stime.asp)",
                                        "set 标签时间.Text=现在的网络时间是：2024年5月3日14时05分09秒",
                                        "ShowMessage(现北京时间：2024年5月3日14时05分09秒|同步时间结束)",
                                        "SetSystemClock(2024-05-03 14:06:10.234)",
                                        "set 标签时间.TextColour=32768",
                                    }));
    EXPECT_EQ(colourWhileOpen, kRed);
    EXPECT_EQ(captionWhileOpen, "现在的网络时间是：2024年5月3日14时05分09秒");
    EXPECT_EQ(h.window.NumberOf(Ctl::ClockLine, Prop::TextColour), kGreen);
}

TEST(NetworkTime, TimeHostComesFromTheSettingsFile) {
    struct Row {
        std::optional<std::string> stored;
        std::string url;
    };
    const Row rows[] = {
        {std::nullopt, "http://www.beijing-time.org/stime.asp"},
        {"", "http://www.beijing-time.org/stime.asp"},
        {"127.0.0.1:8080", "http://127.0.0.1:8080/stime.asp"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.url);
        Harness h;
        if (r.stored) h.Store("timehost", *r.stored);
        SyncNetworkTime(h.ctx);
        EXPECT_THAT(h.log.Only({"FetchPage"}), ElementsAre("FetchPage(" + r.url + ")"));
    }
}

// Each row, from no answer at all to a page missing one part, must produce the same failure
// message and caption and leave the line red.
TEST(NetworkTime, AnyMissingPieceTakesTheFailureRoad) {
    struct Row {
        const char* name;
        std::optional<std::string> body;
    };
    // In the last row the section after the first marker has no writes, and the complete section
    // after the second marker is never searched, so it still fails.
    const Row rows[] = {
        {"no answer", std::nullopt},
        {"empty body", std::string()},
        {"no marker", Utf8ToGbk("<html>服务器时间：" + SectionText("2024年5月3日", kAssignments) + "</html>")},
        {"body not in GBK", "服务器时间:" + SectionText("2024年5月3日", kAssignments)},
        {"four writes", Page(SectionText("2024年5月3日", kAssignments, 4))},
        {"no write at all", Page("<p>2024年5月3日</p>")},
        {"hour without blanks", Page(SectionText("2024年5月3日", "var hrs=14;var min = 05;var sec = 09;"))},
        {"second missing", Page(SectionText("2024年5月3日", "var hrs = 14;var min = 05;"))},
        {"parts only after the second marker",
         Page("<i>nothing</i>服务器时间:" + SectionText("2024年5月3日", kAssignments))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        h.network.httpBody = r.body;

        SyncNetworkTime(h.ctx);

        EXPECT_THAT(SyncEffects(h.log),
                    ElementsAre("set 标签时间.TextColour=255", "set 标签时间.Text=取网络时间进行中...",
                                "ProcessPendingEvents", "FetchPage(http://www.beijing-time.org/stime.asp)",
                                "ShowMessage(取网络时间失败！链接网络不成功！|网络校时：)",
                                "set 标签时间.Text=取网络时间失败！"));
        EXPECT_EQ(h.window.NumberOf(Ctl::ClockLine, Prop::TextColour), kRed);
    }
}

// A second complete section with a later date must be ignored; no message time is added here,
// which is why the moment ends in .000.
TEST(NetworkTime, OnlyTheFirstSectionCounts) {
    Harness h;
    h.network.httpBody = Page(SectionText("2024年5月3日", kAssignments) +
                              "服务器时间:" + SectionText("2030年1月1日", "var hrs = 1;var min = 1;var sec = 1;"));
    SyncNetworkTime(h.ctx);
    EXPECT_THAT(h.log.Only({"SetSystemClock"}), ElementsAre("SetSystemClock(2024-05-03 14:05:09.000)"));
}

// In both rows the success caption and message appear first, then the failure ones; the month-13
// date never reaches SetSystemClock at all.
TEST(NetworkTime, ClockNotSetIsReportedAndStaysRed) {
    struct Row {
        const char* name;
        std::string date;
        bool clockRefuses;
        std::vector<std::string> clockCalls;
    };
    const Row rows[] = {
        {"clock refuses", "2024年5月3日", true, {"SetSystemClock(2024-05-03 14:05:09.000)"}},
        {"page names no real date", "2024年13月3日", false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        h.network.httpBody = Page(SectionText(r.date, kAssignments));
        h.clock.setResult = !r.clockRefuses;

        SyncNetworkTime(h.ctx);

        std::vector<std::string> expected = {
            "set 标签时间.Text=现在的网络时间是：" + r.date + "14时05分09秒",
            "ShowMessage(现北京时间：" + r.date + "14时05分09秒|同步时间结束)",
        };
        expected.insert(expected.end(), r.clockCalls.begin(), r.clockCalls.end());
        expected.push_back("set 标签时间.Text=设置系统时间失败！");
        expected.push_back("ShowMessage(设置系统时间失败！|网络校时：)");
        const auto effects = SyncEffects(h.log);
        // The first four effects are the red colour, the busy caption, the event pump and the
        // fetch, which are the same as on the success road; the comparison starts after them.
        ASSERT_GE(effects.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(effects.begin() + 4, effects.end()), expected);
        // The green colour is never set when the clock was not set.
        EXPECT_EQ(h.log.Count("set 标签时间.TextColour=32768"), 0);
        EXPECT_EQ(h.window.NumberOf(Ctl::ClockLine, Prop::TextColour), kRed);
    }
}

}  // namespace
}  // namespace tavro::test

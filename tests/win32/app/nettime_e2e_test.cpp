// Network time synchronisation end to end: the real window, the real page fetch over Winsock from a server on
// 127.0.0.1 in this process, and the real clock call. Under Wine setting the clock succeeds only for a time within
// half a second of now and never changes the host's clock; still these tests run only where the right to change
// it has been dropped (run-without-clock-right.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/codec.h"
#include "harness.h"
#include "host_clock_right.h"
#include "platform/win32/system/network.h"
#include "test_server.h"

namespace tavro::test {
namespace {

// The real fetch and echo, for this machine only; every power, display and process action is still only recorded.
class LoopbackNetworkComputer final : public RecordingComputer {
public:
    std::optional<HttpResponse> FetchPage(const std::string& url) override {
        RecordingComputer::FetchPage(url);  // recorded, and any host but the loopback counted
        if (url.rfind("http://127.0.0.1:", 0) != 0) return std::nullopt;
        return real_.FetchPage(url);
    }
    std::int64_t EchoMs(const std::string& host) override { return OnLoopback(host) ? real_.EchoMs(host) : -1; }

private:
    win32::Win32Network real_{net::SystemResolver()};
};

SYSTEMTIME Shifted(const SYSTEMTIME& t, std::int64_t seconds) {
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    ULARGE_INTEGER u{{f.dwLowDateTime, f.dwHighDateTime}};
    u.QuadPart += static_cast<ULONGLONG>(seconds * 10000000LL);
    f = {u.LowPart, u.HighPart};
    SYSTEMTIME r;
    FileTimeToSystemTime(&f, &r);
    return r;
}

// The local time just after a second has begun: the page names whole seconds, and the clock may only be set within
// half a second of now.
SYSTEMTIME AtWholeSecond() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    if (t.wMilliseconds > 30) {
        Sleep(1000 - t.wMilliseconds + 5);
        GetLocalTime(&t);
    }
    return t;
}

// A time page as the time host writes it, in GBK: the date in the second document.write, the hour, minute and
// second assigned after the fifth. Minute and second carry a leading zero, which must reach the user unchanged.
std::string TimePage(const SYSTEMTIME& t) {
    char page[512];
    std::snprintf(page, sizeof page,
                  "<html><head><title>北京时间</title></head><body>服务器时间:<script>"
                  "document.write('<b>');document.write('%u年%u月%u日');document.write('</b>');"
                  "document.write('&nbsp;');document.write('<span>');\r\n"
                  "var hrs = %u;\r\nvar min = %02u;\r\nvar sec = %02u;</script></span></body></html>",
                  t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return Utf8ToGbk(page);
}

std::string TimeText(const SYSTEMTIME& t) {
    char text[128];
    std::snprintf(text, sizeof text, "%u年%u月%u日%u时%02u分%02u秒", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return text;
}

class NetworkTimeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (DISPLAY is empty): the window tests need one";
        if (!std::getenv("TAVRO_CLOCK_RIGHT_DROPPED"))
            GTEST_SKIP() << "reaches the real clock call: runs only through run-without-clock-right.sh";
        std::string why;
        ASSERT_TRUE(HostClockRightDropped(why)) << why;
        ResetMachineState();
    }
    void TearDown() override {
        app.reset();
        ResetMachineState();
    }
    // The time host is the local server; the echo stays on this machine.
    RunningApp& Start() {
        WriteBytes(SettingsPath(),
                   "[config]\r\ntimehost=127.0.0.1:" + std::to_string(server.port()) + "\r\npinghost=127.0.0.1\r\n");
        app = std::make_unique<RunningApp>(system, clock, ClockCalls::Real);
        EXPECT_TRUE(app->Started());
        app->Set(Ctl::SyncTime, Prop::Ticked, std::int64_t{1});
        return *app;
    }
    // Presses Save and answers its confirmation; the synchronisation follows.
    void Save() {
        app->Click(Ctl::SaveButton);
        HWND box = WaitForWindow(L"#32770", "提示");
        ASSERT_NE(box, nullptr) << "no confirmation after Save";
        ASSERT_TRUE(PressOk(box));
    }
    // The live clock rewrites the status label every second; stopped, the label keeps what the synchronisation
    // wrote long enough to be read.
    void StopLiveClock() { app->Set(Ctl::ClockTimer, Prop::Period, std::int64_t{0}); }
    std::int64_t Colour() { return app->Get(Ctl::ClockLine, Prop::TextColour); }
    std::size_t Count(const std::string& action) {
        std::size_t n = 0;
        for (const std::string& a : system.Actions()) n += a == action;
        return n;
    }

    TestServer server;
    LoopbackNetworkComputer system;
    TestClock clock{At(2026, 12, 13, 9, 5, 7)};
    std::unique_ptr<RunningApp> app;
};

TEST_F(NetworkTimeEndToEnd, PageTimeIsShownThenSetAndOnlyATimeNearNowIsAccepted) {
    struct Case {
        const char* name;
        std::int64_t pageAheadSeconds;
        bool clockAccepts;
    };
    // The page's time is now, or an hour ahead of it, at the moment the page is served.
    const Case cases[] = {{"page time is now", 0, true}, {"page time an hour ahead", 3600, false}};

    std::mutex servedMutex;
    SYSTEMTIME served{};
    std::int64_t ahead = 0;
    server.SetPage("/stime.asp", [&] {
        std::lock_guard<std::mutex> lock(servedMutex);
        served = Shifted(AtWholeSecond(), ahead);
        return TimePage(served);
    });
    RunningApp& w = Start();
    StopLiveClock();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(servedMutex);
            ahead = c.pageAheadSeconds;
        }
        const std::size_t setsBefore = Count("SetSystemClock");
        Save();

        HWND box = WaitForWindow(L"#32770", "同步时间结束", 15000);
        ASSERT_NE(box, nullptr) << "no outcome message after the fetch";
        std::string timeText;
        {
            std::lock_guard<std::mutex> lock(servedMutex);
            timeText = TimeText(served);
        }
        EXPECT_EQ(MessageBoxText(box), "现北京时间：" + timeText);
        EXPECT_EQ(w.Text(Ctl::ClockLine), "现在的网络时间是：" + timeText);
        EXPECT_EQ(Colour(), kRed) << "green only once the clock is set";
        EXPECT_EQ(Count("SetSystemClock"), setsBefore) << "the clock is set only after the box is closed";
        // The user reads the box for a while: that time is added to the page's time before the clock is set, or
        // the time set would lie more than half a second in the past.
        Sleep(1500);
        ASSERT_TRUE(PressOk(box));

        EXPECT_TRUE(WaitUntil([&] { return Count("SetSystemClock") == setsBefore + 1; }));
        if (c.clockAccepts) {
            EXPECT_TRUE(WaitUntil([&] { return Colour() == kGreen; })) << "colour " << Colour();
            EXPECT_EQ(WaitForWindow(L"#32770", "网络校时：", 500), nullptr) << "no failure reported";
            EXPECT_EQ(w.Text(Ctl::ClockLine), "现在的网络时间是：" + timeText);
        } else {
            HWND failed = WaitForWindow(L"#32770", "网络校时：");
            ASSERT_NE(failed, nullptr) << "a refused clock must be reported";
            EXPECT_EQ(MessageBoxText(failed), "设置系统时间失败！");
            EXPECT_EQ(w.Text(Ctl::ClockLine), "设置系统时间失败！");
            EXPECT_EQ(Colour(), kRed);
            ASSERT_TRUE(PressOk(failed));
            EXPECT_EQ(Colour(), kRed);
        }
    }
    EXPECT_EQ(Count("HttpGet(http://127.0.0.1:" + std::to_string(server.port()) + "/stime.asp)"), 2u);
}

// Something holds the window's thread for 2 s while the page arrives (here a box of the test's own; before the gate,
// a notice, the file dialog or a second Save did): the time set is still the time it is, which Wine checks to
// within half a second.
TEST_F(NetworkTimeEndToEnd, AWindowThreadHeldWhileThePageArrivesDoesNotMoveTheTimeSet) {
    std::mutex servedMutex;
    SYSTEMTIME served{};
    std::atomic<bool> requested{false}, sent{false};
    server.SetPage("/stime.asp", [&] {
        requested = true;
        Sleep(500);  // the hold below begins first
        std::lock_guard<std::mutex> lock(servedMutex);
        served = AtWholeSecond();
        sent = true;
        return TimePage(served);
    });
    RunningApp& w = Start();
    StopLiveClock();
    Save();
    ASSERT_TRUE(WaitUntil([&] { return requested.load(); }));
    w.PostCall([](win32::MainWindow&) { MessageBoxW(nullptr, L"held", L"held", MB_OK); });
    HWND hold = WaitForWindow(L"#32770", "held");
    ASSERT_NE(hold, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return sent.load(); }));
    Sleep(2000);  // the page is in; the window's thread is not free to take it
    ASSERT_TRUE(PressOk(hold));

    HWND box = WaitForWindow(L"#32770", "同步时间结束", 15000);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(PressOk(box));
    EXPECT_TRUE(WaitUntil([&] { return Count("SetSystemClock") == 1; }));
    HWND refused = WaitForWindow(L"#32770", "网络校时：", 1000);
    EXPECT_EQ(refused, nullptr) << "the clock was refused: set late";
    if (refused) PressOk(refused);
    EXPECT_EQ(Colour(), kGreen);
}

// While the page is fetched the window takes no input: a second Save does not start inside the first.
TEST_F(NetworkTimeEndToEnd, ASecondSaveDuringTheFetchStartsNothing) {
    server.SetPage("/stime.asp", [] {
        Sleep(1500);
        return std::string("no time here");
    });
    RunningApp& w = Start();
    Save();
    ASSERT_TRUE(WaitUntil([&] { return server.Requests() == 1; }));
    EXPECT_FALSE(IsWindowEnabled(w.Handle())) << "input held back while the fetch waits";
    w.Click(Ctl::SaveButton);
    std::atomic<bool> handled{false};
    w.PostCall([&](win32::MainWindow&) { handled = true; });
    ASSERT_TRUE(WaitUntil([&] { return handled.load(); }));

    HWND box = WaitForWindow(L"#32770", "网络校时：", 15000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WaitForWindow(L"#32770", "提示", 0), nullptr) << "a second Save confirmed itself";
    ASSERT_TRUE(PressOk(box));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(w.Handle()) != FALSE; }));
    EXPECT_EQ(WaitForWindow(L"#32770", "提示", 1000), nullptr) << "the second Save ran afterwards";
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(Count("HttpGet(http://127.0.0.1:" + std::to_string(server.port()) + "/stime.asp)"), 1u);
}

TEST_F(NetworkTimeEndToEnd, DeadHostIsReportedAndTheWindowKeepsWorkingWhileTheFetchWaits) {
    // A server that takes the request and says nothing for seconds before it hangs up (waiting out the fetch's
    // whole deadline is the system tests' job).
    server.Alias("/stime.asp", "/silent-4s");
    RunningApp& w = Start();
    Save();

    ASSERT_TRUE(WaitUntil([&] { return server.Requests() == 1; }, 5000)) << "the page was never asked for";
    auto failureShown = [] { return WaitForWindow(L"#32770", "网络校时：", 0) != nullptr; };
    // Posted once the request is out, handled while no outcome exists yet: handled inside the wait.
    std::atomic<bool> handled{false}, outcomeAlready{true};
    w.PostCall([&](win32::MainWindow&) {
        outcomeAlready = failureShown();
        handled = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return handled.load(); }, 3000)) << "a posted message waited for the fetch";
    EXPECT_FALSE(outcomeAlready);
    // The live clock keeps ticking meanwhile.
    clock.Set(At(2026, 12, 14, 0, 0, 1));
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-14 00:00:01  星期一"; }, 3000))
        << w.Text(Ctl::ClockLine);
    EXPECT_FALSE(failureShown()) << "the clock must tick within the wait, not after it";

    HWND box = WaitForWindow(L"#32770", "网络校时：", 15000);
    ASSERT_NE(box, nullptr) << "the fetch never gave up";
    EXPECT_EQ(MessageBoxText(box), "取网络时间失败！链接网络不成功！");
    StopLiveClock();
    ASSERT_TRUE(PressOk(box));
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "取网络时间失败！"; })) << w.Text(Ctl::ClockLine);
    EXPECT_EQ(Colour(), kRed);

    // A closed port fails at once, the same way.
    const std::string closedPort = std::to_string(ClosedPort());
    w.Call([&](win32::MainWindow&) { SettingsFile(SettingsPath()).Write({{"timehost", "127.0.0.1:" + closedPort}}); });
    Save();
    box = WaitForWindow(L"#32770", "网络校时：", 15000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), "取网络时间失败！链接网络不成功！");
    ASSERT_TRUE(PressOk(box));
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "取网络时间失败！"; }));
    EXPECT_EQ(Colour(), kRed);
    EXPECT_EQ(Count("SetSystemClock"), 0u) << "a failed fetch leaves the clock alone";
}

}  // namespace
}  // namespace tavro::test

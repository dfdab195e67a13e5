// The page fetch through the System port on the window's thread (the fetch itself: tests/net/http_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/codec.h"
#include "nettime/time_page.h"
#include "platform/win32/system/services.h"
#include "test_server.h"

using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

TEST(HttpGet, TheTimePageArrivesWholeForTheParser) {
    TestServer server;
    auto system = tavro::win32::MakeWin32System([] { return HWND{}; });
    const std::optional<tavro::HttpResponse> page = system->HttpGet(server.Url("/stime.asp"));
    ASSERT_TRUE(page);
    const std::optional<std::string> time = tavro::ParseTimePage(page->body);
    ASSERT_TRUE(time);
    EXPECT_EQ(tavro::GbkToUtf8(*time), "2026年12月13日9时05分07秒");
}

// Through the System port on the window's thread: a host that never answers costs the deadline, and the thread's
// messages keep being dispatched all the while.
namespace {
Clock::time_point g_lastTick;
double g_longestGapMs = 0;
int g_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    const auto now = Clock::now();
    if (g_ticks++ > 0)
        g_longestGapMs = std::max(g_longestGapMs, std::chrono::duration<double, std::milli>(now - g_lastTick).count());
    g_lastTick = now;
}
void CALLBACK QuitTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(7);
}
// Something on the window's thread that holds it for 1.5 s, as a box the user leaves open does.
void CALLBACK HoldTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    Sleep(1500);
}
}  // namespace

TEST(HttpGetOnWindowThread, SilentHostKeepsMessagesFlowing) {
    TestServer server;
    auto system = tavro::win32::MakeWin32System([] { return HWND{}; });
    g_ticks = 0;
    g_longestGapMs = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
    ASSERT_NE(timer, 0u);
    const auto start = Clock::now();
    EXPECT_FALSE(system->HttpGet(server.Url("/silent")));
    const double took = SecondsSince(start);
    KillTimer(nullptr, timer);
    EXPECT_GT(took, 9.0);
    EXPECT_LT(took, 12.0);
    EXPECT_GT(g_ticks, 100);
    EXPECT_LT(g_longestGapMs, 250.0);
    std::printf("[figure] fetch from a silent host: %.2f s; longest message gap meanwhile %.1f ms\n", took,
                g_longestGapMs);
}

// A loop that is ending does not wait for the page: the quit is kept for it and the fetch is left behind.
TEST(HttpGetOnWindowThread, QuitDuringTheWaitIsKeptAndEndsTheWait) {
    TestServer server;
    auto system = tavro::win32::MakeWin32System([] { return HWND{}; });
    ASSERT_NE(SetTimer(nullptr, 0, 50, QuitTick), 0u);
    const auto start = Clock::now();
    EXPECT_FALSE(system->HttpGet(server.Url("/delay-1s")));
    EXPECT_LT(SecondsSince(start), 0.8);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

// The page is stamped the moment it arrives, on the worker, not when the window's thread gets round to it.
TEST(HttpGetOnWindowThread, ThePageIsStampedWhenItArrivesNotWhenTheThreadIsFree) {
    TestServer server;
    auto system = tavro::win32::MakeWin32System([] { return HWND{}; });
    const std::int64_t asked = tavro::win32::Win32MonotonicMs();
    // The page comes after 1 s; the thread is held from 0.5 s to 2 s.
    ASSERT_NE(SetTimer(nullptr, 0, 500, HoldTick), 0u);
    const std::optional<tavro::HttpResponse> page = system->HttpGet(server.Url("/delay-1s"));
    const std::int64_t returned = tavro::win32::Win32MonotonicMs();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "late");
    EXPECT_GE(page->arrivedMs - asked, 900);
    EXPECT_LT(page->arrivedMs - asked, 1500) << "stamped when the thread was free again";
    EXPECT_GE(returned - page->arrivedMs, 400);
}

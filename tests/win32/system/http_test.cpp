// The page fetch through the network port on the window's thread (the fetch itself: tests/net/http_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "core/codec.h"
#include "nettime/time_page.h"
#include "platform/win32/system/network.h"
#include "test_server.h"

using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

TEST(HttpGet, TheTimePageArrivesWholeForTheParser) {
    TestServer server;
    tavro::win32::Win32Network network(tavro::net::SystemResolver());
    const std::optional<tavro::HttpResponse> page = network.FetchPage(server.Url("/stime.asp"));
    ASSERT_TRUE(page);
    const std::optional<std::string> time = tavro::ParseTimePage(page->body);
    ASSERT_TRUE(time);
    EXPECT_EQ(tavro::GbkToUtf8(*time), "2026年12月13日9时05分07秒");
}

// Through the network port on the window's thread: a host that never answers costs the deadline, and the thread's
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
// Something on the window's thread that holds it, as a box the user leaves open does: from before the page is sent
// until well after it has arrived.
std::atomic<bool> g_holding{false};
std::atomic<bool> g_served{false};
std::atomic<std::int64_t> g_servedMs{0};
std::int64_t g_heldUntilMs = 0;
void CALLBACK HoldTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_holding = true;
    while (!g_served) Sleep(10);
    // Loopback bytes reach the fetch's worker at once; the margin only keeps the worker's own scheduling out of it.
    Sleep(700);
    g_heldUntilMs = tavro::SteadyClockMs();
}
}  // namespace

TEST(HttpGetOnWindowThread, SilentHostKeepsMessagesFlowing) {
    TestServer server;
    tavro::win32::Win32Network network(tavro::net::SystemResolver());
    g_ticks = 0;
    g_longestGapMs = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, CountTick);
    ASSERT_NE(timer, 0u);
    const auto start = Clock::now();
    EXPECT_FALSE(network.FetchPage(server.Url("/silent")));
    const double took = SecondsSince(start);
    KillTimer(nullptr, timer);
    EXPECT_GT(took, 9.0);
    EXPECT_LT(took, 12.0);
    // A wait that held the thread would let one tick through at most; how smoothly they came is a figure, not a
    // pass mark, since a busy machine stretches any gap.
    EXPECT_GT(g_ticks, 10);
    std::printf("[figure] fetch from a silent host: %.2f s; longest message gap meanwhile %.1f ms\n", took,
                g_longestGapMs);
}

// A loop that is ending does not wait for the page: the quit is kept for it and the fetch is left behind.
TEST(HttpGetOnWindowThread, QuitDuringTheWaitIsKeptAndEndsTheWait) {
    TestServer server;
    tavro::win32::Win32Network network(tavro::net::SystemResolver());
    ASSERT_NE(SetTimer(nullptr, 0, 50, QuitTick), 0u);
    const auto start = Clock::now();
    EXPECT_FALSE(network.FetchPage(server.Url("/delay-1s")));
    EXPECT_LT(SecondsSince(start), 0.8);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

// The page is stamped the moment it arrives, on the worker, not when the window's thread gets round to it.
TEST(HttpGetOnWindowThread, ThePageIsStampedWhenItArrivesNotWhenTheThreadIsFree) {
    TestServer server;
    // The page goes out only once the window's thread is held, and the hold lasts until after it has arrived: the
    // order of the three moments is then fixed, however slow the machine.
    server.SetPage("/held", [] {
        while (!g_holding) Sleep(10);
        g_servedMs = tavro::SteadyClockMs();
        g_served = true;
        return std::string("late");
    });
    tavro::win32::Win32Network network(tavro::net::SystemResolver());
    ASSERT_NE(SetTimer(nullptr, 0, 100, HoldTick), 0u);
    const std::optional<tavro::HttpResponse> page = network.FetchPage(server.Url("/held"));
    const std::int64_t returned = tavro::SteadyClockMs();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "late");
    EXPECT_GE(page->arrivedMs, g_servedMs.load());
    EXPECT_LT(page->arrivedMs, g_heldUntilMs) << "stamped when the thread was free again";
    EXPECT_GE(returned, g_heldUntilMs);
}

// HTTP GET against a local server that misbehaves in every way the time page's host might.
#include "platform/win32/system/http.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/codec.h"
#include "nettime/time_page.h"
#include "platform/win32/system/services.h"
#include "test_server.h"

using tavro::win32::sys::HttpFetch;
using tavro::win32::sys::ParseHttpUrl;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct PageCase {
    const char* path;
    std::optional<std::string> body;
};

}  // namespace

TEST(HttpGet, ResponsesOfEveryShape) {
    TestServer server;
    const std::string mib(1024 * 1024, 'x');
    const PageCase cases[] = {
        {"/good", std::string("hello")},
        {"/gbk", TestServer::GbkPage()},  // bytes as they came: GBK, NUL, 0xFF
        {"/empty", std::string()},
        {"/close-delimited", TestServer::GbkPage()},
        {"/chunked", std::string("hello, chunked")},
        {"/continue", std::string("after continue")},
        {"/exactly-limit", mib},
        {"/404", std::nullopt},
        {"/500", std::nullopt},
        {"/garbage", std::nullopt},
        {"/over-limit", std::nullopt},  // over the limit fails rather than cutting the page
        {"/over-limit-close", std::nullopt},
        {"/over-limit-chunked", std::nullopt},
        {"/short", std::nullopt},  // the connection closed before Content-Length bytes came
        {"/huge-header", std::nullopt},
        {"/bad-chunk", std::nullopt},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = Clock::now();
        const std::optional<std::string> body = HttpFetch(server.Url(c.path));
        EXPECT_LT(SecondsSince(start), 5.0);
        ASSERT_EQ(body.has_value(), c.body.has_value());
        if (body) {
            EXPECT_TRUE(*body == *c.body) << "got " << body->size() << " bytes";
        }
    }
}

TEST(HttpGet, ResponsesOfAnyBytesEndQuietly) {
    TestServer server;
    const auto start = Clock::now();
    for (int seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        const std::optional<std::string> body = HttpFetch(server.Url("/random/" + std::to_string(seed)));
        if (body) {
            EXPECT_LE(body->size(), 4096u);
        }
    }
    EXPECT_LT(SecondsSince(start), 60.0);  // the server closes each time: nothing waits for the deadline
}

TEST(HttpGet, TheTimePageArrivesWholeForTheParser) {
    TestServer server;
    auto system = tavro::win32::MakeWin32System([] { return HWND{}; });
    const std::optional<tavro::HttpResponse> page = system->HttpGet(server.Url("/stime.asp"));
    ASSERT_TRUE(page);
    const std::optional<std::string> time = tavro::ParseTimePage(page->body);
    ASSERT_TRUE(time);
    EXPECT_EQ(tavro::GbkToUtf8(*time), "2026年12月13日9时05分07秒");
}

TEST(HttpGet, SendsTheHostWithItsPort) {
    TestServer server;
    EXPECT_EQ(HttpFetch(server.Url("/echo-host")), "127.0.0.1:" + std::to_string(server.port()));
}

TEST(HttpGet, UrlForms) {
    const auto full = ParseHttpUrl("HTTP://Time.Example:8080/stime.asp");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->host, "Time.Example");
    EXPECT_EQ(full->port, 8080);
    EXPECT_EQ(full->path, "/stime.asp");
    EXPECT_EQ(full->hostHeader, "Time.Example:8080");

    const auto bare = ParseHttpUrl("http://example.test");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->port, 80);
    EXPECT_EQ(bare->path, "/");

    const auto v6 = ParseHttpUrl("http://[::1]:81/a?b");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->path, "/a?b");
}

TEST(HttpGet, BadUrlsFailAtOnce) {
    const std::string longHost = "http://" + std::string(100000, 'a') + "/stime.asp";
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/stime.asp";
    const std::string urls[] = {
        "",
        "stime.asp",
        "127.0.0.1/stime.asp",
        "http://",
        "http:///stime.asp",
        "http://:80/stime.asp",
        "https://127.0.0.1/stime.asp",
        "ftp://127.0.0.1/",
        "http://127.0.0.1:0/stime.asp",
        "http://127.0.0.1:99999/stime.asp",
        "http://127.0.0.1:-1/stime.asp",
        "http://127.0.0.1:8o/stime.asp",
        "http://127.0.0.1:/stime.asp",
        "http://a b/stime.asp",
        "http://user@127.0.0.1/",
        "http://[::1/stime.asp",
        std::string("http://127.0.0.1\0/x", 19),
        "http://127.0.0.1\r\nX: y/",
        longHost,
        closed,  // nothing listens there
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url.substr(0, 60));
        const auto start = Clock::now();
        EXPECT_FALSE(HttpFetch(url));
        EXPECT_LT(SecondsSince(start), 3.0);
    }
}

// Servers that would hold a fetch for ever: each fetch ends at the deadline, with nothing. The deadline logic is
// the same whatever its length; the program's own 10 s is waited out once, below, through the System port.
class HttpGetDeadline : public ::testing::TestWithParam<const char*> {};

TEST_P(HttpGetDeadline, EndsWithinTheBound) {
    TestServer server;
    const auto start = Clock::now();
    EXPECT_FALSE(HttpFetch(server.Url(GetParam()), 1500));
    const double took = SecondsSince(start);
    EXPECT_LT(took, 3.0);
    std::printf("[figure] fetch from %s ended after %.2f s (deadline 1.5 s)\n", GetParam(), took);
}

INSTANTIATE_TEST_SUITE_P(Servers, HttpGetDeadline,
                         ::testing::Values("/drip", "/drip-head", "/endless", "/endless-slow"), [](const auto& info) {
                             std::string name = info.param + 1;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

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

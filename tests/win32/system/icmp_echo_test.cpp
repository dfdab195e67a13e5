// The echo: measured off the window's thread, so asking never waits.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lookups.h"
#include "platform/net/echo.h"
#include "platform/net/latest.h"
#include "platform/net/resolve.h"
#include "platform/win32/system/echo.h"
#include "platform/win32/system/network.h"
#include "test_server.h"

namespace net = tavro::net;
using tavro::win32::OpenIcmpChannel;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The echo monitor's parts as net::EchoMonitor puts them together, the echoer over ICMP.DLL and the latest result,
// with each finished echo counted and timed for the tests that wait for one to end.
class CountedMonitor {
public:
    CountedMonitor() : latest_([this](const std::string& host) { return Measure(host); }, std::int64_t{-1}) {}

    std::int64_t Ms(const std::string& host) { return latest_.Get(host); }
    std::uint64_t Finished() const { return finished_; }
    std::int64_t LastDurationMs() const { return lastDurationMs_; }

private:
    std::int64_t Measure(const std::string& host) {
        const auto start = Clock::now();
        const std::int64_t ms = echoer_.Echo(host, net::kEchoTimeoutMs);
        lastDurationMs_ = static_cast<std::int64_t>(MsSince(start));
        ++finished_;
        return ms;
    }

    net::Echoer echoer_{&OpenIcmpChannel};
    std::atomic<std::uint64_t> finished_{0};
    std::atomic<std::int64_t> lastDurationMs_{0};
    net::Latest<std::string, std::int64_t> latest_;  // the last to be made: its worker ends before the rest goes
};

// Asks once every `periodMs` like the clock tick does, dispatching messages in between, until `finished` echoes
// have ended; gives the longest time between two dispatch rounds, and counts the rounds where asked.
double AskUntilFinished(CountedMonitor& monitor, const std::string& host, std::uint64_t finished, int periodMs,
                        int limitMs, double& longestAskMs, int* rounds = nullptr) {
    const auto start = Clock::now();
    auto last = Clock::now();
    double longestGap = 0;
    longestAskMs = 0;
    while (monitor.Finished() < finished && MsSince(start) < limitMs) {
        const auto ask = Clock::now();
        monitor.Ms(host);
        longestAskMs = std::max(longestAskMs, MsSince(ask));
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, periodMs, QS_ALLINPUT);
        longestGap = std::max(longestGap, MsSince(last));
        last = Clock::now();
        if (rounds) ++*rounds;
    }
    return longestGap;
}

}  // namespace

TEST(IcmpEcho, LoopbackAnswers) {
    CountedMonitor monitor;
    EXPECT_EQ(monitor.Ms("127.0.0.1"), -1);  // nothing finished yet
    double longestAsk = 0;
    AskUntilFinished(monitor, "127.0.0.1", 2, 20, 8000, longestAsk);
    ASSERT_GE(monitor.Finished(), 2u);
    const std::int64_t ms = monitor.Ms("127.0.0.1");
    EXPECT_GE(ms, 0) << "Wine's echo needs raw or ping sockets; this process may have neither";
    EXPECT_LT(ms, 1000);
}

TEST(IcmpEcho, UnknownNamesGiveNoAnswer) {
    // A name that is not one resolves nowhere without asking any server.
    CountedMonitor monitor;
    double longestAsk = 0;
    AskUntilFinished(monitor, "not a host name", 1, 20, 4000, longestAsk);
    ASSERT_EQ(monitor.Finished(), 1u);
    EXPECT_EQ(monitor.Ms("not a host name"), -1);
}

// Needs an address that never answers, which only a network namespace of the test's own can give: the test runner
// script makes one and names the address in TAVRO_TEST_SILENT_HOST.
TEST(IcmpEcho, SilentHostEndsAtTheTimeoutWhileMessagesFlow) {
    const char* host = std::getenv("TAVRO_TEST_SILENT_HOST");
    if (!host) GTEST_SKIP() << "runs only inside the test's own network namespace";
    CountedMonitor monitor;
    double longestAsk = 0;
    int rounds = 0;
    const auto start = Clock::now();
    const double longestGap = AskUntilFinished(monitor, host, 1, 10, 6000, longestAsk, &rounds);
    ASSERT_EQ(monitor.Finished(), 1u);
    EXPECT_EQ(monitor.Ms(host), -1);
    // It waited for its timeout, and not for much more: a busy machine adds to a wait, a wrong timeout doubles it.
    EXPECT_GE(monitor.LastDurationMs(), 1800);
    EXPECT_LT(monitor.LastDurationMs(), 4000);
    EXPECT_LT(MsSince(start), 4000);
    // The asking never waited for the echo, and the thread went round its loop all the while: an ask that waited
    // would take the echo's 2 s and leave one round. How short each was is a figure only.
    EXPECT_LT(longestAsk, 1000.0);
    EXPECT_GT(rounds, 5);
    std::printf(
        "[figure] echo to a silent host: ended after %lld ms; %d rounds, longest message gap meanwhile %.1f ms; "
        "longest ask %.2f ms\n",
        static_cast<long long>(monitor.LastDurationMs()), rounds, longestGap, longestAsk);

    // Ending the monitor while an echo is out waits for that echo only.
    auto monitor2 = std::make_unique<net::EchoMonitor>(&OpenIcmpChannel, net::SystemResolver());
    monitor2->Ms(host);
    Sleep(100);
    const auto end = Clock::now();
    monitor2.reset();
    EXPECT_LT(MsSince(end), 4000) << "one echo's timeout, not two";
}

TEST(IcmpEcho, ThroughTheNetworkPortItReturnsAtOnce) {
    tavro::win32::Win32Network network(net::SystemResolver());
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) network.EchoMs("127.0.0.1");
    EXPECT_LT(MsSince(start), 200);
}

namespace {

// A resolver for one test whose lookups of names starting with "hangs" wait until Release() (or the end of the test);
// any other name is 127.0.0.1, "later.test" 127.0.0.2. It counts the lookups that start and those that hang now.
class HangingLookups {
public:
    ~HangingLookups() { Release(); }
    void Release() { gate_.Open(); }
    int Started() const { return counts_->started; }
    int Hanging() const { return counts_->hanging; }

private:
    struct Counts {
        std::atomic<int> started{0}, hanging{0};
    };
    test_lookups::Gate gate_;
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();

public:
    net::Resolver resolver{[wait = gate_.Hold(0), counts = counts_](const std::string& name, int) {
        ++counts->started;
        if (name.rfind("hangs", 0) == 0) {
            ++counts->hanging;
            wait();
            --counts->hanging;
            return std::vector<net::Address>{};
        }
        return std::vector<net::Address>{test_lookups::Ipv4(name == "later.test" ? 0x7f000002 : 0x7f000001)};
    }};
};

}  // namespace

// A name whose lookup hangs: the echo asks every second, and each ask gives up at its own deadline, but only one
// lookup thread is ever left waiting on the name, and other names are looked up meanwhile. A few names at most are in
// flight: past them a new name gives up at once, so even a resolver that hangs on everything leaves few threads.
TEST(NameLookup, OneLookupPerNameAndAFewNamesAtMost) {
    HangingLookups lookups;
    net::Resolver& resolver = lookups.resolver;
    auto soon = [] { return net::Clock::now() + std::chrono::milliseconds(30); };
    auto later = [] { return net::Clock::now() + std::chrono::seconds(5); };

    for (int i = 0; i < 5; ++i) EXPECT_TRUE(resolver.ResolveBefore("hangs.test", 80, AF_INET, soon()).empty());
    EXPECT_EQ(lookups.Started(), 1);
    const std::vector<net::Address> other = resolver.ResolveBefore("other.test", 80, AF_INET, later());
    ASSERT_EQ(other.size(), 1u) << "another name does not wait for the one that hangs";
    EXPECT_EQ(test_lookups::Ipv4Of(other[0]), 0x7f000001u);

    for (const char* name : {"hangs2.test", "hangs3.test", "hangs4.test"})
        EXPECT_TRUE(resolver.ResolveBefore(name, 80, AF_INET, soon()).empty());
    ASSERT_TRUE(test_lookups::WaitUntil([&] { return lookups.Hanging() == 4; }));
    const int started = lookups.Started();
    const auto ask = Clock::now();
    EXPECT_TRUE(resolver.ResolveBefore("later.test", 80, AF_INET, later()).empty()) << "past the bound";
    EXPECT_LT(MsSince(ask), 2000) << "a new name past the bound gives up at once";
    EXPECT_EQ(lookups.Started(), started);

    // The hanging ones end by themselves, long after their askers gave up, and free their slots.
    lookups.Release();
    std::vector<net::Address> found;
    ASSERT_TRUE(test_lookups::WaitUntil([&] {
        found = resolver.ResolveBefore("later.test", 8080, AF_INET, later());
        return !found.empty();
    }));
    ASSERT_EQ(found.size(), 1u);
    const auto* in = reinterpret_cast<const sockaddr_in*>(&found[0].storage);
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x7f000002u);
    EXPECT_EQ(ntohs(in->sin_port), 8080);
}

// The program's case: the echo host's lookup hangs, and Save's page fetch, from a name of its own, still gets the
// page.
TEST(NameLookup, ThePageArrivesWhileTheEchoHostsLookupHangs) {
    TestServer server;
    HangingLookups lookups;
    tavro::win32::Win32Network network(lookups.resolver);
    network.EchoMs("hangs.test");
    ASSERT_TRUE(test_lookups::WaitUntil([&] { return lookups.Started() == 1; })) << "the echo looks its host up";

    const std::optional<tavro::HttpResponse> page =
        network.FetchPage("http://page.test:" + std::to_string(server.port()) + "/good");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "hello");
    EXPECT_EQ(lookups.Hanging(), 1) << "the echo host's lookup still hangs";
    lookups.Release();  // so that the echo ends before its own deadline, and the network with it
}

// Once a second for as long as the program runs: the host's name is looked up once, not at every echo, and every echo
// goes over the one ICMP handle.
TEST(Echoer, LooksTheHostUpOnceAndKeepsItsHandle) {
    std::atomic<int> lookups{0}, opened{0};
    net::Resolver resolver([&lookups](const std::string& name, int family) {
        ++lookups;
        return net::SystemNameLookup(name, family);
    });
    net::Echoer echoer(
        [&opened] {
            ++opened;
            return OpenIcmpChannel();
        },
        resolver);
    for (int i = 0; i < 3; ++i) EXPECT_GE(echoer.Echo("localhost", 2000), 0) << "echo " << i;
    EXPECT_EQ(lookups, 1);
    EXPECT_GE(echoer.Echo("127.0.0.1", 2000), 0);
    EXPECT_EQ(lookups, 1) << "an address needs no lookup";
    EXPECT_EQ(opened, 1);
}

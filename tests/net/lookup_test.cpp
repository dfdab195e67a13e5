// Name lookups that may hang: one thread per name at most, a few names at most, and a name that hangs (the echo's)
// never holding up another (the time page's).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lookups.h"
#include "platform/net/http.h"
#include "platform/net/one_in_flight.h"
#include "platform/net/resolve.h"
#include "platform/net/socket.h"
#include "test_server.h"

using tavro::net::OneInFlight;
using Clock = std::chrono::steady_clock;
namespace net = tavro::net;
using test_lookups::Counter;
using test_lookups::Gate;
using test_lookups::WaitUntil;

namespace {

Clock::time_point Soon() {
    return Clock::now() + std::chrono::milliseconds(20);
}
Clock::time_point Later() {
    return Clock::now() + std::chrono::seconds(10);
}

}  // namespace

TEST(OneInFlight, ANameThatHangsHasOneThreadAndHoldsUpNoOtherName) {
    // Room for two names: the one that hangs, and one more at a time.
    OneInFlight<int> lookups(2);
    Gate gate;
    Counter counter;
    // The first asker waits long; once its lookup has started it is waiting on it.
    auto patient =
        std::async(std::launch::async, [&] { return lookups.Run("hangs", counter.Counted(gate.Hold(1)), Later()); });
    ASSERT_TRUE(WaitUntil([&] { return counter.Started() == 1; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lookups.Run("hangs", counter.Counted(gate.Hold(9)), Soon()), std::nullopt) << "ask " << i;
    EXPECT_EQ(counter.Started(), 1) << "later asks share the lookup in flight";

    EXPECT_EQ(lookups.Run("other", counter.Counted([] { return 2; }), Later()), 2);
    EXPECT_EQ(lookups.Run("third", counter.Counted([] { return 3; }), Later()), 3) << "a finished lookup keeps no slot";
    EXPECT_EQ(counter.Started(), 3);

    gate.Open();
    EXPECT_EQ(patient.get(), 1);
}

// With room for one name, each next name is asked the moment the one before has answered: its slot is free by then.
TEST(OneInFlight, TheSlotIsFreeBeforeTheResultIsHandedOut) {
    OneInFlight<int> lookups(1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(lookups.Run(
                      "name" + std::to_string(i), [i] { return i; }, Later()),
                  i);
}

TEST(OneInFlight, AFewNamesAtMostAndTheirSlotsFreeWhenTheyEndLate) {
    OneInFlight<int> lookups(3);
    Gate gate;
    Counter counter;
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(lookups.Run(name, counter.Counted(gate.Hold(1)), Soon()), std::nullopt);

    std::atomic<bool> asked{false};
    const auto ask = [&] {
        asked = true;
        return 4;
    };
    const auto start = Clock::now();
    EXPECT_EQ(lookups.Run("d", ask, Later()), std::nullopt);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "past the bound a new name gives up at once";
    EXPECT_EQ(lookups.Run("b", counter.Counted(gate.Hold(2)), Soon()), std::nullopt)
        << "a name in flight is still shared";
    EXPECT_EQ(counter.Started(), 3);
    EXPECT_FALSE(asked);

    // Every caller gave up long ago; the lookups ending by themselves free their slots.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return lookups.Run("d", ask, Later()) == std::optional<int>(4); }));
    EXPECT_TRUE(asked);
}

TEST(OneInFlight, ALookupThatThrowsGivesNothingAndFreesItsSlot) {
    OneInFlight<int> lookups(1);
    EXPECT_EQ(lookups.Run(
                  "x", []() -> int { throw std::runtime_error("no"); }, Later()),
              std::nullopt);
    EXPECT_EQ(lookups.Run(
                  "y", [] { return 5; }, Later()),
              5);
}

// The program's case: the echo asks for its host every second and that host's lookup hangs; Save's page fetch, from a
// name of its own, still gets the page.
TEST(Resolver, ThePageIsFetchedWhileTheEchoHostsLookupHangs) {
    TestServer server;
    Gate gate;
    std::atomic<int> lookups{0};
    net::Resolver resolver([wait = gate.Hold(0), &lookups](const std::string& host, int) {
        ++lookups;
        std::vector<net::Address> found;
        if (host == "echo.test") {
            wait();
            return found;
        }
        if (host == "page.test") found.push_back(test_lookups::Ipv4(INADDR_LOOPBACK));
        return found;
    });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(resolver.ResolveBefore("echo.test", 0, AF_INET, Soon()).empty());
    ASSERT_EQ(lookups, 1);

    const std::unique_ptr<tavro::net::Connector> connector = net::MakeConnector(resolver);
    const std::string url = "http://page.test:" + std::to_string(server.port()) + "/good";
    EXPECT_EQ(tavro::net::HttpFetch(*connector, url, 5000), "hello");
    EXPECT_EQ(server.Requests(), 1);
}

// Only a name is looked up, and only a name that can be one: a literal is an address at once, and a settings value of
// any other bytes never becomes a query. Every address found carries the port asked for.
TEST(Resolver, LooksUpOnlyWhatCanBeAHostName) {
    std::atomic<int> lookups{0};
    net::Resolver resolver([&lookups](const std::string&, int) {
        ++lookups;
        return std::vector<net::Address>{test_lookups::Ipv4(0x0a000001)};
    });
    struct Case {
        std::string host;
        int family;
        std::size_t addresses;
        int lookups;
    };
    const Case cases[] = {
        {"192.0.2.7", AF_INET, 1, 0},
        {"::1", AF_UNSPEC, 1, 0},
        {"::1", AF_INET, 0, 0},  // a literal of the other family is no name either
        {"echo.test", AF_INET, 1, 1},
        {"under_score-1.test", AF_INET, 1, 1},
        {"", AF_INET, 0, 0},
        {"two words", AF_INET, 0, 0},
        {"name;rm", AF_INET, 0, 0},
        {"\xe5\x90\x8d.test", AF_INET, 0, 0},
        {std::string(254, 'a'), AF_INET, 0, 0},
    };
    for (const Case& c : cases) {
        lookups = 0;
        const std::vector<net::Address> found = resolver.ResolveBefore(c.host, 8080, c.family, Later());
        EXPECT_EQ(found.size(), c.addresses) << c.host;
        EXPECT_EQ(lookups, c.lookups) << c.host;
        for (const net::Address& a : found) {
            const auto port = a.storage.ss_family == AF_INET
                                  ? reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_port
                                  : reinterpret_cast<const sockaddr_in6*>(&a.storage)->sin6_port;
            EXPECT_EQ(ntohs(port), 8080) << c.host;
        }
    }
}

// Families in turn, the first as the resolver gave it, each family's own order kept.
TEST(Resolver, InterleavesTheFamiliesOfAHostsAddresses) {
    // "6.1" is the IPv6 address ::1, "4.1" the IPv4 address 0.0.0.1.
    const auto addresses = [](const std::string& text) {
        std::vector<net::Address> out;
        std::istringstream words(text);
        for (std::string word; words >> word;) {
            const std::uint32_t n = static_cast<std::uint32_t>(std::stoul(word.substr(2)));
            if (word[0] == '4') {
                out.push_back(test_lookups::Ipv4(n));
            } else {
                sockaddr_in6 in{};
                in.sin6_family = AF_INET6;
                in.sin6_addr.s6_addr[15] = static_cast<unsigned char>(n);
                net::Address a;
                std::memcpy(&a.storage, &in, sizeof in);
                a.length = sizeof in;
                out.push_back(a);
            }
        }
        return out;
    };
    const auto text = [](const std::vector<net::Address>& list) {
        std::string out;
        for (const net::Address& a : list) {
            if (!out.empty()) out += ' ';
            out +=
                a.storage.ss_family == AF_INET
                    ? "4." + std::to_string(test_lookups::Ipv4Of(a))
                    : "6." + std::to_string(reinterpret_cast<const sockaddr_in6*>(&a.storage)->sin6_addr.s6_addr[15]);
        }
        return out;
    };
    const std::pair<const char*, const char*> cases[] = {
        {"6.1 6.2 6.3 4.1 4.2", "6.1 4.1 6.2 4.2 6.3"},
        {"4.1 4.2 6.1", "4.1 6.1 4.2"},
        {"4.1 6.1 6.2 6.3", "4.1 6.1 6.2 6.3"},
        {"6.1 4.1 4.2 6.2", "6.1 4.1 6.2 4.2"},
        {"4.3 4.1 4.2", "4.3 4.1 4.2"},
        {"6.1", "6.1"},
        {"", ""},
    };
    for (const auto& [given, ordered] : cases)
        EXPECT_EQ(text(net::InterleaveFamilies(addresses(given))), ordered) << given;
}

// Name lookups that may hang: one thread per name at most, a few names at most, and a name that hangs (the echo's)
// never holding up another (the time page's).
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/one_in_flight.h"
#include "platform/net/posix/resolve.h"
#include "test_server.h"

using tavro::net::OneInFlight;
using Clock = std::chrono::steady_clock;
namespace posix = tavro::net::posix;

namespace {

// Holds every lookup that waits on it until opened. The lookups' threads outlive the test's wait, so they share the
// gate's state rather than pointing into the test; the test's end opens it, so that none is left hanging.
class Gate {
public:
    ~Gate() { Open(); }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }
    // Work that waits for the gate, then gives `value`.
    std::function<int()> Hold(int value) const {
        return [state = state_, value] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
            return value;
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

Clock::time_point Soon() {
    return Clock::now() + std::chrono::milliseconds(20);
}
Clock::time_point Later() {
    return Clock::now() + std::chrono::seconds(10);
}

// Waits for a state that another thread brings about, for at most 10 s.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(OneInFlight, ANameThatHangsHasOneThreadAndHoldsUpNoOtherName) {
    OneInFlight<int> lookups;
    Gate gate;
    // The first asker waits long; once its lookup has started it is waiting on it.
    auto patient = std::async(std::launch::async, [&] { return lookups.Run("hangs", gate.Hold(1), Later()); });
    ASSERT_TRUE(WaitUntil([&] { return lookups.Started() == 1; }));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(lookups.Run("hangs", gate.Hold(9), Soon()), std::nullopt) << "ask " << i;
    EXPECT_EQ(lookups.Started(), 1u) << "later asks share the lookup in flight";
    EXPECT_EQ(lookups.InFlight(), 1u);

    EXPECT_EQ(lookups.Run(
                  "other", [] { return 2; }, Later()),
              2);
    EXPECT_EQ(lookups.Run(
                  "third", [] { return 3; }, Later()),
              3);
    EXPECT_EQ(lookups.Started(), 3u);
    EXPECT_EQ(lookups.InFlight(), 1u) << "a finished lookup keeps no slot";

    gate.Open();
    EXPECT_EQ(patient.get(), 1);
    EXPECT_EQ(lookups.InFlight(), 0u) << "the slot is free before the result is handed out";
}

TEST(OneInFlight, AFewNamesAtMostAndTheirSlotsFreeWhenTheyEndLate) {
    OneInFlight<int> lookups(3);
    Gate gate;
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(lookups.Run(name, gate.Hold(1), Soon()), std::nullopt);
    ASSERT_EQ(lookups.InFlight(), 3u);

    std::atomic<bool> asked{false};
    const auto ask = [&] {
        asked = true;
        return 4;
    };
    const auto start = Clock::now();
    EXPECT_EQ(lookups.Run("d", ask, Later()), std::nullopt);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "past the bound a new name gives up at once";
    EXPECT_EQ(lookups.Run("b", gate.Hold(2), Soon()), std::nullopt) << "a name in flight is still shared";
    EXPECT_EQ(lookups.Started(), 3u);

    // Every caller gave up long ago; the lookups ending by themselves free their slots.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return lookups.InFlight() == 0; }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(lookups.Run("d", ask, Later()), 4);
    EXPECT_TRUE(asked);
}

TEST(OneInFlight, ALookupThatThrowsGivesNothingAndFreesItsSlot) {
    OneInFlight<int> lookups(1);
    EXPECT_EQ(lookups.Run(
                  "x", []() -> int { throw std::runtime_error("no"); }, Later()),
              std::nullopt);
    EXPECT_EQ(lookups.InFlight(), 0u);
    EXPECT_EQ(lookups.Run(
                  "y", [] { return 5; }, Later()),
              5);
}

// The program's case: the echo asks for its host every second and that host's lookup hangs; Save's page fetch, from a
// name of its own, still gets the page.
TEST(Resolver, ThePageIsFetchedWhileTheEchoHostsLookupHangs) {
    TestServer server;
    Gate gate;
    posix::Resolver resolver([wait = gate.Hold(0)](const std::string& host, unsigned short port, int) {
        std::vector<posix::Address> found;
        if (host == "echo.test") {
            wait();
            return found;
        }
        if (host != "page.test") return found;
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        posix::Address a;
        std::memcpy(&a.storage, &in, sizeof in);
        a.length = sizeof in;
        found.push_back(a);
        return found;
    });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(resolver.ResolveBefore("echo.test", 0, AF_INET, Soon()).empty());
    ASSERT_EQ(resolver.LookupsStarted(), 1u);

    const std::unique_ptr<tavro::net::Connector> connector = posix::MakeConnector(resolver);
    const std::string url = "http://page.test:" + std::to_string(server.port()) + "/good";
    EXPECT_EQ(tavro::net::HttpFetch(*connector, url, 5000), "hello");
    EXPECT_EQ(server.Requests(), 1);
}

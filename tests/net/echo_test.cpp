// The echo's rules, against a clock the test sets, a lookup that counts its calls and a channel that records where
// each echo went: which address an echo goes to, when the host is looked up again, when the channel is opened afresh.
#include "platform/net/echo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lookups.h"

namespace net = tavro::net;
using Outcome = net::EchoChannel::Outcome;
using std::chrono::minutes;
using std::chrono::seconds;
using test_lookups::Ipv4;
using test_lookups::Ipv4Of;

namespace {

// The world one echoer sees. Its clock starts at the real one and only goes forward, so the deadlines taken from it
// are never in the real past: the resolver's lookups (instant here) run on threads that wait on the real clock.
class Scene {
public:
    Scene() : echoer_([this] { return Open(); }, resolver_, [this] { return now_; }) {}

    // The name's address from now on (0: it does not resolve).
    void SetAddress(const std::string& name, std::uint32_t address) {
        std::lock_guard<std::mutex> lock(mutex_);
        names_[name] = address;
    }
    // What the next echoes meet, one each, before the channel answers every echo again.
    void Next(std::vector<Outcome> outcomes) { outcomes_.assign(outcomes.begin(), outcomes.end()); }
    void RefuseChannels(bool refuse) { refuseChannels_ = refuse; }

    // One echo at the present moment, then the clock goes on by `step`.
    std::int64_t Echo(const std::string& host, seconds step = seconds(1)) {
        const std::int64_t ms = echoer_.Echo(host, 2000);
        now_ += step;
        return ms;
    }
    void Wait(net::Clock::duration d) { now_ += d; }

    int lookups() const { return lookups_; }
    int opened() const { return opened_; }
    const std::vector<std::uint32_t>& sentTo() const { return sentTo_; }

private:
    class Channel final : public net::EchoChannel {
    public:
        explicit Channel(Scene& scene) : scene_(scene) {}
        Reply Echo(const net::Address& to, net::Clock::time_point) override {
            scene_.sentTo_.push_back(Ipv4Of(to));
            Outcome outcome = Outcome::Answered;
            if (!scene_.outcomes_.empty()) {
                outcome = scene_.outcomes_.front();
                scene_.outcomes_.pop_front();
            }
            return {outcome, outcome == Outcome::Answered ? 7 : -1};
        }

    private:
        Scene& scene_;
    };

    std::unique_ptr<net::EchoChannel> Open() {
        if (refuseChannels_) return nullptr;
        ++opened_;
        return std::make_unique<Channel>(*this);
    }

    std::vector<net::Address> Lookup(const std::string& name) {
        ++lookups_;
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = names_.find(name);
        if (found == names_.end() || found->second == 0) return {};
        return {Ipv4(found->second), Ipv4(found->second + 100)};
    }

    std::mutex mutex_;
    std::map<std::string, std::uint32_t> names_;
    std::atomic<int> lookups_{0};
    net::Resolver resolver_{[this](const std::string& name, int) { return Lookup(name); }};
    net::Clock::time_point now_ = net::Clock::now();
    std::deque<Outcome> outcomes_;
    bool refuseChannels_ = false;
    int opened_ = 0;
    std::vector<std::uint32_t> sentTo_;
    net::Echoer echoer_;
};

constexpr std::uint32_t kFirst = 0x0a000001;   // 10.0.0.1
constexpr std::uint32_t kSecond = 0x0a000002;  // 10.0.0.2

}  // namespace

// Once a second for the whole run: the name is looked up once, and its address used for ten minutes even when the
// name has meanwhile moved; then it is looked up again and the new address used.
TEST(Echoer, KeepsTheAddressTenMinutesThenLooksTheNameUpAgain) {
    Scene scene;
    scene.SetAddress("echo.test", kFirst);
    EXPECT_EQ(scene.Echo("echo.test"), 7);
    for (int i = 1; i < 600; ++i) {
        if (i == 300) scene.SetAddress("echo.test", kSecond);
        ASSERT_EQ(scene.Echo("echo.test"), 7) << "second " << i;
    }
    EXPECT_EQ(scene.lookups(), 1);
    EXPECT_EQ(scene.sentTo().back(), kFirst) << "the first of the name's addresses, for all ten minutes";
    // 600 s after the lookup.
    EXPECT_EQ(scene.Echo("echo.test"), 7);
    EXPECT_EQ(scene.lookups(), 2);
    EXPECT_EQ(scene.sentTo().back(), kSecond);
    EXPECT_EQ(scene.opened(), 1) << "one channel for every echo";
}

// A host that does not answer may have moved: once its echoes have gone a whole minute without an answer (counted
// from the lookup or from the last answer) it is looked up again, and no sooner, so a host that never answers costs
// a lookup a minute. Its new address is used from then on.
TEST(Echoer, AMinuteWithoutAnAnswerLooksTheNameUpAgain) {
    struct Case {
        const char* what;
        int answeredSeconds;             // answers for this long after the lookup, then silence
        std::vector<int> lookupSeconds;  // the echoes (by their second) that look the name up
    };
    for (const Case& c : {Case{"silent from the start", 0, {0, 61, 122}},
                          Case{"silent after five minutes of answers", 300, {0, 360, 421}}}) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.SetAddress("echo.test", kFirst);
        std::vector<int> lookupSeconds;
        for (int second = 0; second < c.lookupSeconds.back() + 30; ++second) {
            if (second == c.answeredSeconds) scene.Next(std::vector<Outcome>(1000, Outcome::Silent));
            const int before = scene.lookups();
            EXPECT_EQ(scene.Echo("echo.test"), second < c.answeredSeconds ? 7 : -1);
            // The host moves once it has gone silent.
            if (second == c.answeredSeconds) scene.SetAddress("echo.test", kSecond);
            if (scene.lookups() != before) lookupSeconds.push_back(second);
            if (second == c.lookupSeconds[1] - 1) {
                EXPECT_EQ(scene.sentTo().back(), kFirst);
            }
        }
        EXPECT_EQ(lookupSeconds, c.lookupSeconds);
        EXPECT_EQ(scene.sentTo().back(), kSecond);
        EXPECT_EQ(scene.opened(), 1) << "a silent echo leaves the channel as it is";
    }
}

// The host in the settings changes: the new one is looked up at once; going back to the first looks it up afresh.
TEST(Echoer, AnotherHostIsLookedUpAtOnce) {
    Scene scene;
    scene.SetAddress("echo.test", kFirst);
    scene.SetAddress("other.test", kSecond);
    scene.Echo("echo.test");
    scene.Echo("other.test");
    scene.Echo("echo.test");
    EXPECT_EQ(scene.lookups(), 3);
    EXPECT_EQ(scene.sentTo(), (std::vector<std::uint32_t>{kFirst, kSecond, kFirst}));
}

// An address needs no lookup, whenever it is taken again; a name that does not resolve is asked again at the next
// echo (the network may just have come up), and nothing is sent meanwhile.
TEST(Echoer, ALiteralIsNeverLookedUpAndAFailedLookupIsTriedAgain) {
    Scene scene;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scene.Echo("127.0.0.1", minutes(11)), 7);
    EXPECT_EQ(scene.lookups(), 0);
    EXPECT_EQ(scene.sentTo(), (std::vector<std::uint32_t>(3, 0x7f000001)));

    EXPECT_EQ(scene.Echo("nowhere.test"), -1);
    EXPECT_EQ(scene.Echo("nowhere.test"), -1);
    EXPECT_EQ(scene.lookups(), 2);
    scene.SetAddress("nowhere.test", kFirst);
    EXPECT_EQ(scene.Echo("nowhere.test"), 7);
    EXPECT_EQ(scene.lookups(), 3);
    EXPECT_EQ(scene.sentTo().size(), 4u);
}

// The channel stays open from echo to echo, silent ones included; only a channel that failed is opened afresh. One
// that cannot be opened costs the echo, not the address.
TEST(Echoer, TheChannelIsKeptAndOpenedAfreshOnlyAfterItFailed) {
    Scene scene;
    scene.SetAddress("echo.test", kFirst);
    scene.Next({Outcome::Answered, Outcome::Silent, Outcome::Broken, Outcome::Answered});
    EXPECT_EQ(scene.Echo("echo.test"), 7);
    EXPECT_EQ(scene.Echo("echo.test"), -1);
    EXPECT_EQ(scene.opened(), 1);
    EXPECT_EQ(scene.Echo("echo.test"), -1);
    EXPECT_EQ(scene.Echo("echo.test"), 7);
    EXPECT_EQ(scene.opened(), 2);

    scene.Next({Outcome::Broken});
    scene.Echo("echo.test");
    scene.RefuseChannels(true);
    EXPECT_EQ(scene.Echo("echo.test"), -1);
    EXPECT_EQ(scene.sentTo().size(), 5u) << "no channel, nothing sent";
    scene.RefuseChannels(false);
    EXPECT_EQ(scene.Echo("echo.test"), 7);
    EXPECT_EQ(scene.opened(), 3);
    EXPECT_EQ(scene.lookups(), 1);
}

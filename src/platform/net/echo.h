// The echo whose round trip the window shows as the network's latency, for both programs. What stays per platform
// is the echo itself over a channel kept open: on Windows one echo waited for on a worker (EchoChannel, Echoer,
// EchoMonitor), on Linux a socket that the window's own thread sends on and reads at its ticks (qt/system/echo.h).
// Which address to send it to and when to look the host up again are decided here, once (EchoRules).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/http.h"
#include "platform/net/latest.h"
#include "platform/net/resolve.h"
#include "platform/net/socket.h"

namespace tavro::net {

// How long a host's address is used before it is looked up again, and how long echoes to it may go unanswered
// before that (it may have moved); a host that never answers is looked up once a minute, not every second.
constexpr auto kEchoAddressLife = std::chrono::minutes(10);
constexpr auto kEchoSilenceBeforeLookup = std::chrono::minutes(1);

// The platform's ICMP echo, opened once and used for echo after echo.
class EchoChannel {
public:
    enum class Outcome { Answered, Silent, Broken };
    struct Reply {
        Outcome outcome = Outcome::Silent;
        std::int64_t ms = -1;  // the round trip, when answered
    };

    virtual ~EchoChannel() = default;
    // One echo to `to` (an IPv4 address), waiting for its answer until `deadline`. Broken when the channel itself
    // failed; the next echo then goes over a new one.
    virtual Reply Echo(const Address& to, Clock::time_point deadline) = 0;
};

// Opens the platform's channel; nothing when it cannot be had (no right to an echo socket, say).
using OpenEchoChannel = std::function<std::unique_ptr<EchoChannel>()>;

// The rules that carry over from one echo to the next, with no waiting of their own: which address the next echo
// goes to, and when the host must be looked up first: it changed, its address is kEchoAddressLife old, or echoes to
// it have gone unanswered for kEchoSilenceBeforeLookup. Echoer follows them waiting for each echo on its thread; the
// Linux window follows them a step at a time on its own thread (qt/system/echo.h).
class EchoRules {
public:
    // Whether `host` must be looked up before an echo that starts at `now`.
    bool NeedsLookup(const std::string& host, Clock::time_point now) const;
    // A lookup of `host` that started at `start` gave `address`; nothing: the name did not resolve in time, and the
    // next echo looks it up again.
    void LookedUp(const std::string& host, std::optional<Address> address, Clock::time_point start);
    // The address the next echo goes to; nothing until a lookup gave one.
    const std::optional<Address>& Target() const { return address_; }
    // An echo ended at `end`: answered, or not (silent, or its channel broke).
    void Ended(bool answered, Clock::time_point end);

private:
    std::string host_;
    std::optional<Address> address_;
    Clock::time_point lookedUp_{};
    Clock::time_point heard_{};  // the last answer, or the lookup when none has come since
};

// Echoes to one host after another by EchoRules, keeping the channel open between them.
class Echoer {
public:
    using Now = std::function<Clock::time_point()>;

    // `resolver` must outlive the echoer; `now` is the clock that ages the address (and sets the deadlines).
    explicit Echoer(OpenEchoChannel open, Resolver& resolver = SystemResolver(), Now now = &Clock::now);

    // One echo to `host` (a name or an IPv4 literal), everything (a lookup included) within `timeoutMs`. The round
    // trip in ms, or -1 when no answer came.
    std::int64_t Echo(const std::string& host, int timeoutMs);

private:
    OpenEchoChannel open_;
    Resolver& resolver_;
    Now now_;
    std::unique_ptr<EchoChannel> channel_;
    EchoRules rules_;
};

// How long an echo waits for its answer.
constexpr int kEchoTimeoutMs = 2000;

// The latest echo for a window that asks every second and must never wait (see platform/net/latest.h).
class EchoMonitor {
public:
    // `resolver` must outlive the monitor.
    EchoMonitor(OpenEchoChannel open, Resolver& resolver);
    EchoMonitor(const EchoMonitor&) = delete;
    EchoMonitor& operator=(const EchoMonitor&) = delete;

    // The latest finished echo's round trip (-1: no answer, or none finished yet); sends a new echo to `host` unless
    // one is out.
    std::int64_t Ms(const std::string& host) { return latest_.Get(host); }

private:
    Echoer echoer_;  // the worker's only; made before the worker starts and outlives it
    Latest<std::string, std::int64_t> latest_;
};

}  // namespace tavro::net

// The echo whose round trip the window shows as the network's latency, through an unprivileged ICMP socket: no raw
// socket and no capability, only what the system's net.ipv4.ping_group_range allows this user. Where it allows none,
// every echo gives -1.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/echo.h"
#include "platform/net/errand.h"
#include "platform/net/resolve.h"
#include "platform/posix/fd.h"

namespace tavro::qt {

// A new ICMP datagram socket, non-blocking; none where the system allows this user none (EACCES).
posix::Fd NewEchoSocket();

// The latest echo for a window that asks once a second and never waits, kept on the window's own thread with no
// worker and no wake-up of its own: each ask returns the latest finished echo at once and moves the next one along.
// An echo sent at one ask is read at a later one, its round trip taken from when the kernel received the answer
// (SO_TIMESTAMP, which emulators pass on as well), so that an answer wakes nobody; one still unanswered when its time
// is up at an ask has none. A name is looked up on a short-lived thread (net::Errand), whose result a later ask picks
// up. Which address and when to look the host up again are net::EchoRules'; the socket is kept from echo to echo and
// opened afresh only after it failed, and where the system refuses this user one, asked for again only every half
// minute.
class WindowEcho {
public:
    using OpenSocket = std::function<posix::Fd()>;

    // `resolver` must outlive every lookup, which may end after the echo has gone; `open` gives each new socket.
    explicit WindowEcho(net::Resolver& resolver = net::SystemResolver(), OpenSocket open = &NewEchoSocket);
    ~WindowEcho();
    WindowEcho(const WindowEcho&) = delete;
    WindowEcho& operator=(const WindowEcho&) = delete;

    // The latest finished echo's round trip in ms (-1: no answer, or none finished yet). Unless an echo or a lookup
    // is under way, starts the next one to `host` (a name or an IPv4 literal), to be answered within `timeoutMs`.
    std::int64_t Ms(const std::string& host, int timeoutMs = net::kEchoTimeoutMs);

private:
    class Socket;
    struct Lookup {
        std::string host;
        net::Clock::time_point start;
        std::shared_ptr<net::Errand<std::vector<net::Address>>> errand;
    };

    void Start(const std::string& host, int timeoutMs, net::Clock::time_point now);
    void Collect(net::Clock::time_point now);
    void TakeLookup();
    // The echo under way ended: with its round trip (nothing: answered at a moment not known), or none.
    void Finish(std::optional<std::int64_t> ms, bool answered, net::Clock::time_point end);
    // No echo could go (no address, no lookup to be had): this ask's measurement is -1.
    void NoEcho();

    net::Resolver& resolver_;
    OpenSocket open_;
    net::EchoRules rules_;
    std::unique_ptr<Socket> socket_;
    net::Clock::time_point nextOpen_{};  // after a refused socket, when to ask again
    std::optional<Lookup> lookup_;
    // The echo under way.
    bool sent_ = false;
    std::uint16_t sequence_ = 0;
    std::int64_t sentWallNs_ = 0;  // the wall clock at the send, which the kernel's stamp is read against
    int timeoutMs_ = 0;
    net::Clock::time_point deadline_{};
    std::int64_t latest_ = -1;
};

}  // namespace tavro::qt

// Name resolution with a bound on POSIX: literals at once, names through getaddrinfo with one lookup in flight per
// name and a few names at most, each abandoned at its caller's deadline (platform/net/one_in_flight.h).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/one_in_flight.h"

namespace tavro::net::posix {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// The lookup itself: a name, a port and a family in, the addresses (with the port) out. It may hang.
using NameLookup = std::function<std::vector<Address>(const std::string& host, unsigned short port, int family)>;

// Lookups through one NameLookup, sharing one bound. The program has one (SystemResolver), over getaddrinfo, which
// the echo and the page fetch share.
class Resolver {
public:
    explicit Resolver(NameLookup lookup);

    // Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled
    // in. Empty when the name does not resolve before `deadline`, and at once when a few other names are being
    // looked up already.
    std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                       Clock::time_point deadline);
    // How many lookup threads have been started.
    std::uint64_t LookupsStarted() const { return lookups_.Started(); }

private:
    NameLookup lookup_;
    OneInFlight<std::vector<Address>> lookups_;
};

Resolver& SystemResolver();

// Streams to hosts found through `resolver`, which must outlive the connector. SystemConnector() is the one over
// SystemResolver().
std::unique_ptr<Connector> MakeConnector(Resolver& resolver);

// SystemResolver().ResolveBefore and .LookupsStarted.
std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline);
std::uint64_t NameLookupsStarted();

}  // namespace tavro::net::posix

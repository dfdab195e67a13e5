// Name resolution with a bound, for both programs: literals at once, names through getaddrinfo with one lookup in
// flight per name and a few names at most, each abandoned at its caller's deadline (platform/net/one_in_flight.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/one_in_flight.h"
#include "platform/net/socket.h"

namespace tavro::net {

// The lookup itself: a name and a family in, its addresses out (their port does not matter). It may hang.
using NameLookup = std::function<std::vector<Address>(const std::string& name, int family)>;

// getaddrinfo.
std::vector<Address> SystemNameLookup(const std::string& name, int family);

// Lookups through one NameLookup, sharing one bound. The program has one (SystemResolver), which it hands to the
// network, whose echo and page fetch share it.
class Resolver {
public:
    explicit Resolver(NameLookup lookup = &SystemNameLookup);

    // Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled
    // in. Empty when the name does not resolve before `deadline`, and at once when a few other names are being
    // looked up already. A literal is never looked up, and only what can be a host name is: a settings value of any
    // bytes must not become a query.
    std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                       Clock::time_point deadline);

private:
    const NameLookup lookup_;
    OneInFlight<std::vector<Address>> lookups_;
};

Resolver& SystemResolver();

// The addresses with their families taken in turn, the first family as `addresses` begins and each family's own
// order kept (RFC 8305, section 4): where one family's route is broken, the other's first address comes second.
std::vector<Address> InterleaveFamilies(const std::vector<Address>& addresses);

// How long a connection attempt may go unanswered before the next address is tried beside it (RFC 8305's connection
// attempt delay).
constexpr std::chrono::milliseconds kConnectAttemptDelay{250};

// Streams to hosts found through `resolver`, which must outlive the connector. A name's addresses are tried in
// InterleaveFamilies' order as RFC 8305 ("Happy Eyeballs") races them: each next attempt starts `attemptDelay` after
// the one before, or at once when one fails, and the first to connect wins; all within the one deadline.
std::unique_ptr<Connector> MakeConnector(Resolver& resolver,
                                         std::chrono::milliseconds attemptDelay = kConnectAttemptDelay);

}  // namespace tavro::net

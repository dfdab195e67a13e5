// Name resolution with a bound on POSIX: literals at once, names through getaddrinfo with one lookup in flight at
// most, abandoned at the caller's deadline (platform/net/one_in_flight.h).
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace tavro::net::posix {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled in.
// Empty when the name does not resolve before `deadline`, and at once while the lookup in flight is for another
// name or family.
std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline);
// How many lookup threads have been started in this process.
std::uint64_t NameLookupsStarted();

}  // namespace tavro::net::posix

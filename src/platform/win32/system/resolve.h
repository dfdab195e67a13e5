// Name resolution with a bound: one lookup in flight per name and a few names at most, each abandoned at its caller's
// deadline (platform/net/one_in_flight.h).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/http.h"

namespace tavro::win32::sys {

using net::Clock;

struct Address {
    sockaddr_storage storage{};
    int length = 0;
};

// Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled in.
// Empty when the name does not resolve before `deadline`, and at once when a few other names (or families) are being
// looked up already.
std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline);

using net::MsLeft;

// The lookup itself: a name and a family in, the addresses out (port 0). The real one asks getaddrinfo; a test
// puts one in its place that hangs for as long as it likes, and gets the real one back with nullptr.
using NameLookup = std::function<std::vector<Address>(const std::wstring& name, int family)>;
void ReplaceNameLookup(NameLookup lookup);
// How many lookup threads have been started in this process, and how many names are being looked up now.
std::uint64_t NameLookupsStarted();
std::size_t NameLookupsInFlight();

}  // namespace tavro::win32::sys

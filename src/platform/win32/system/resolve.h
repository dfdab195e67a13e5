// Name resolution with a bound: getaddrinfo has no timeout of its own, so it runs on a thread of its own that is
// abandoned (left to finish by itself) when the caller's time is up. At most one such lookup is in flight: while a
// name hangs, callers share its lookup instead of leaving one more thread behind every second.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavro::win32::sys {

using Clock = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    int length = 0;
};

// Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled in.
// Empty when the name does not resolve before `deadline`, and at once while the lookup in flight is for another
// name or family.
std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline);

// Milliseconds left until `deadline`, never negative.
int MsLeft(Clock::time_point deadline);

// The lookup itself: a name and a family in, the addresses out (port 0). The real one asks getaddrinfo; a test
// puts one in its place that hangs for as long as it likes, and gets the real one back with nullptr.
using NameLookup = std::function<std::vector<Address>(const std::wstring& name, int family)>;
void ReplaceNameLookup(NameLookup lookup);
// How many lookup threads have been started in this process.
std::uint64_t NameLookupsStarted();

}  // namespace tavro::win32::sys

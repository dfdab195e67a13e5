// Name resolution with a bound: getaddrinfo has no timeout of its own, so it runs on a thread of its own that is
// abandoned (left to finish by itself) when the caller's time is up.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <string>
#include <vector>

namespace tavro::win32::sys {

using Clock = std::chrono::steady_clock;

struct Address {
    sockaddr_storage storage{};
    int length = 0;
};

// Addresses of `host` (a name or an IPv4/IPv6 literal) for `family` (AF_INET or AF_UNSPEC), with `port` filled in.
// Empty when the name does not resolve before `deadline`. Winsock must be started by the caller.
std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline);

// Milliseconds left until `deadline`, never negative.
int MsLeft(Clock::time_point deadline);

// Keeps Winsock started for its lifetime.
class WinsockSession {
public:
    WinsockSession() { ok_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
    ~WinsockSession() {
        if (ok_) WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool ok() const { return ok_; }

private:
    WSADATA data_{};
    bool ok_ = false;
};

}  // namespace tavro::win32::sys

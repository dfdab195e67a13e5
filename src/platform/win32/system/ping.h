// ICMP echo off the window's thread. The window asks once a second and must never wait: it gets the latest
// finished measurement at once, and a new one starts in the background whenever none is running.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/net/latest.h"

namespace tavro::win32::sys {

// Echoes to one host after another, keeping what the next echo can use again: the ICMP handle, and the host's
// address, looked up once and again only when the host changes, the address is ten minutes old, or echoes to it go
// unanswered (at most once a minute then).
class Echoer {
public:
    Echoer() = default;
    ~Echoer();
    Echoer(const Echoer&) = delete;
    Echoer& operator=(const Echoer&) = delete;

    // One echo to `host` (name or IPv4 literal), everything (a lookup included) within `timeoutMs`. The round trip
    // in ms, or -1 when no answer came.
    std::int64_t Echo(const std::string& host, int timeoutMs);
    // How many times a name has been looked up.
    std::uint64_t Lookups() const { return lookups_; }

private:
    void* icmp_ = nullptr;  // the ICMP handle, opened at the first echo
    std::string host_;
    std::uint32_t address_ = 0;  // network order; 0: none known
    std::chrono::steady_clock::time_point lookedUp_{};
    std::uint64_t lookups_ = 0;
};

// The latest echo for a window that must never wait (see platform/net/latest.h).
class PingMonitor {
public:
    PingMonitor();
    PingMonitor(const PingMonitor&) = delete;
    PingMonitor& operator=(const PingMonitor&) = delete;

    // The latest finished measurement (-1: no answer, or none finished yet); starts a new one with this host and
    // timeout unless one is running.
    std::int64_t Ping(const std::string& host, int timeoutMs) { return latest_.Get(Request{host, timeoutMs}); }

    // For measuring the monitor itself: how many echoes have finished, and how long the last one took.
    std::uint64_t Finished() { return latest_.Finished(); }
    std::int64_t LastDurationMs() { return latest_.LastDurationMs(); }

private:
    struct Request {
        std::string host;
        int timeoutMs = 0;
    };

    Echoer echoer_;  // the worker's only; made before the worker starts and outlives it
    net::Latest<Request, std::int64_t> latest_;
};

}  // namespace tavro::win32::sys

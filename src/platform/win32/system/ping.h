// ICMP echo off the window's thread. The window asks once a second and must never wait: it gets the latest
// finished measurement at once, and a new one starts in the background whenever none is running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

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

class PingMonitor {
public:
    PingMonitor();
    // Waits for a running echo, at most about its timeout.
    ~PingMonitor();
    PingMonitor(const PingMonitor&) = delete;
    PingMonitor& operator=(const PingMonitor&) = delete;

    // The latest finished measurement (-1: no answer, or none finished yet); starts a new one with this host and
    // timeout unless one is running.
    std::int64_t Ping(const std::string& host, int timeoutMs);

    // For measuring the monitor itself: how many echoes have finished, and how long the last one took.
    std::uint64_t Finished();
    std::int64_t LastDurationMs();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool pending_ = false;
    bool running_ = false;
    std::string host_;
    int timeoutMs_ = 0;
    std::int64_t latest_ = -1;
    std::uint64_t finished_ = 0;
    std::int64_t lastDurationMs_ = 0;
    Echoer echoer_;  // the worker's only
    std::thread worker_;
};

}  // namespace tavro::win32::sys

// ICMP echo off the window's thread. The window asks once a second and must never wait: it gets the latest
// finished measurement at once, and a new one starts in the background whenever none is running.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tavro::win32::sys {

// One echo to `host` (name or IPv4 literal), everything (name resolution included) within `timeoutMs`.
// The round trip in ms, or -1 when no answer came.
std::int64_t EchoOnce(const std::string& host, int timeoutMs);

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
    std::thread worker_;
};

}  // namespace tavro::win32::sys

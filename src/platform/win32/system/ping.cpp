#include "platform/win32/system/ping.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <chrono>
#include <vector>

#include "platform/win32/system/resolve.h"
#include "platform/win32/system/winsock.h"

namespace tavro::win32::sys {

namespace {

constexpr auto kAddressLife = std::chrono::minutes(10);
constexpr auto kRetryLookupAfter = std::chrono::minutes(1);

}  // namespace

Echoer::~Echoer() {
    if (icmp_) IcmpCloseHandle(static_cast<HANDLE>(icmp_));
}

std::int64_t Echoer::Echo(const std::string& host, int timeoutMs) {
    if (timeoutMs <= 0) return -1;
    const Clock::time_point now = Clock::now();
    const Clock::time_point deadline = now + std::chrono::milliseconds(timeoutMs);
    if (!EnsureWinsock()) return -1;
    if (host != host_ || address_ == 0 || now - lookedUp_ > kAddressLife) {
        host_ = host;
        address_ = 0;
        lookedUp_ = now;
        ++lookups_;
        const std::vector<Address> addresses = ResolveBefore(host, 0, AF_INET, deadline);
        if (addresses.empty()) return -1;
        address_ = reinterpret_cast<const sockaddr_in*>(&addresses.front().storage)->sin_addr.s_addr;
    }
    const int left = MsLeft(deadline);
    if (left <= 0) return -1;

    if (!icmp_) {
        HANDLE opened = IcmpCreateFile();
        if (opened == INVALID_HANDLE_VALUE) return -1;
        icmp_ = opened;
    }
    char payload[32] = "tavro echo";
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof payload + 8 + 64);
    const DWORD count = IcmpSendEcho(static_cast<HANDLE>(icmp_), address_, payload, sizeof payload, nullptr,
                                     reply.data(), static_cast<DWORD>(reply.size()), static_cast<DWORD>(left));
    if (count > 0) {
        const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
        if (r->Status == IP_SUCCESS) return r->RoundTripTime;
    }
    // The host may have moved: look it up again, but not more than once a minute for a host that never answers.
    if (Clock::now() - lookedUp_ > kRetryLookupAfter) address_ = 0;
    return -1;
}

PingMonitor::PingMonitor()
    : worker_([this] {
          // Nothing may leave a thread's entry; without the monitor the latency stays at no answer.
          try {
              Run();
          } catch (...) {
          }
      }) {}

PingMonitor::~PingMonitor() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

std::int64_t PingMonitor::Ping(const std::string& host, int timeoutMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ && !pending_) {
        host_ = host;
        timeoutMs_ = timeoutMs;
        pending_ = true;
        wake_.notify_all();
    }
    return latest_;
}

std::uint64_t PingMonitor::Finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
}

std::int64_t PingMonitor::LastDurationMs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastDurationMs_;
}

void PingMonitor::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        pending_ = false;
        running_ = true;
        const std::string host = host_;
        const int timeoutMs = timeoutMs_;
        lock.unlock();
        const auto start = Clock::now();
        std::int64_t result = -1;
        // Nothing may leave a thread's entry: an exception here would end the whole program.
        try {
            result = echoer_.Echo(host, timeoutMs);
        } catch (...) {
            result = -1;
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        lock.lock();
        latest_ = result;
        lastDurationMs_ = took;
        ++finished_;
        running_ = false;
    }
}

}  // namespace tavro::win32::sys

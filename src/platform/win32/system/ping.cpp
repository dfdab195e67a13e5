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

std::int64_t EchoOnce(const std::string& host, int timeoutMs) {
    if (timeoutMs <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!EnsureWinsock()) return -1;
    const std::vector<Address> addresses = ResolveBefore(host, 0, AF_INET, deadline);
    if (addresses.empty()) return -1;
    const auto* target = reinterpret_cast<const sockaddr_in*>(&addresses.front().storage);
    const int left = MsLeft(deadline);
    if (left <= 0) return -1;

    HANDLE icmp = IcmpCreateFile();
    if (icmp == INVALID_HANDLE_VALUE) return -1;
    char payload[32] = "tavro echo";
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof payload + 8 + 64);
    const DWORD count = IcmpSendEcho(icmp, target->sin_addr.s_addr, payload, sizeof payload, nullptr, reply.data(),
                                     static_cast<DWORD>(reply.size()), static_cast<DWORD>(left));
    std::int64_t result = -1;
    if (count > 0) {
        const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
        if (r->Status == IP_SUCCESS) result = r->RoundTripTime;
    }
    IcmpCloseHandle(icmp);
    return result;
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
            result = EchoOnce(host, timeoutMs);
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

/*
 * Measures one ICMP echo round trip for PingMonitor's background worker through Echoer, which
 * keeps the ICMP handle and one IPv4 address between calls. Echo looks the host up again only when
 * the name changed, no address is known, or the last lookup is older than kAddressLife. The lookup
 * and the echo share one deadline taken from timeoutMs. PingMonitor binds its Latest to
 * echoer_.Echo and gives -1 as the value before any echo has finished.
 */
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
    // A failed lookup leaves address_ at 0, so the next call looks up again; lookedUp_ is set even
    // then.
    if (host != host_ || address_ == 0 || now - lookedUp_ > kAddressLife) {
        host_ = host;
        address_ = 0;
        lookedUp_ = now;
        ++lookups_;
        // AF_INET only, so the first result is always a sockaddr_in; the port is irrelevant for
        // ICMP and stays 0.
        const std::vector<Address> addresses = ResolveBefore(host, 0, AF_INET, deadline);
        if (addresses.empty()) return -1;
        address_ = reinterpret_cast<const sockaddr_in*>(&addresses.front().storage)->sin_addr.s_addr;
    }
    // The echo gets only what the lookup left: with 1000 ms and a 300 ms lookup, IcmpSendEcho
    // waits at most about 700 ms.
    const int left = MsLeft(deadline);
    if (left <= 0) return -1;

    if (!icmp_) {
        HANDLE opened = IcmpCreateFile();
        if (opened == INVALID_HANDLE_VALUE) return -1;
        icmp_ = opened;
    }
    char payload[32] = "tavro echo";
    // Room for the reply structure, the 32-byte payload it echoes back, and spare bytes beyond.
    std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof payload + 8 + 64);
    const DWORD count = IcmpSendEcho(static_cast<HANDLE>(icmp_), address_, payload, sizeof payload, nullptr,
                                     reply.data(), static_cast<DWORD>(reply.size()), static_cast<DWORD>(left));
    if (count > 0) {
        const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
        // A reply with any other status, such as an unreachable host, counts as no answer.
        if (r->Status == IP_SUCCESS) return r->RoundTripTime;
    }
    // The host may have moved: look it up again, but not more than once a minute for a host that never answers.
    if (Clock::now() - lookedUp_ > kRetryLookupAfter) address_ = 0;
    return -1;
}

// The -1 here is what Ping returns until the first echo has finished.
PingMonitor::PingMonitor()
    : latest_([this](const Request& r) { return echoer_.Echo(r.host, r.timeoutMs); }, std::int64_t{-1}) {}

}  // namespace tavro::win32::sys

#include "platform/win32/system/echo.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <vector>

#include "platform/win32/base/handle.h"

namespace tavro::win32 {

bool kinds::Icmp::Close(HANDLE h) {
    return IcmpCloseHandle(h) != FALSE;
}

namespace {

class IcmpChannel final : public net::EchoChannel {
public:
    explicit IcmpChannel(OwnedIcmp icmp) : icmp_(std::move(icmp)) {}

    Reply Echo(const net::Address& to, net::Clock::time_point deadline) override {
        const int left = net::MsLeft(deadline);
        if (left <= 0 || to.storage.ss_family != AF_INET) return {};
        const IPAddr address = reinterpret_cast<const sockaddr_in*>(&to.storage)->sin_addr.s_addr;
        char payload[32] = "tavro echo";
        std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + sizeof payload + 8 + 64);
        const DWORD count = IcmpSendEcho(icmp_.get(), address, payload, sizeof payload, nullptr, reply.data(),
                                         static_cast<DWORD>(reply.size()), static_cast<DWORD>(left));
        if (count > 0) {
            const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
            if (r->Status == IP_SUCCESS) return {Outcome::Answered, static_cast<std::int64_t>(r->RoundTripTime)};
            return {};
        }
        // No answer (timed out, unreachable, or no echo socket for Wine to send it through) leaves the handle as it
        // is; only a handle gone bad is opened afresh.
        return {GetLastError() == ERROR_INVALID_HANDLE ? Outcome::Broken : Outcome::Silent};
    }

private:
    OwnedIcmp icmp_;
};

}  // namespace

std::unique_ptr<net::EchoChannel> OpenIcmpChannel() {
    OwnedIcmp icmp(IcmpCreateFile());
    if (!icmp) return nullptr;
    return std::make_unique<IcmpChannel>(std::move(icmp));
}

}  // namespace tavro::win32

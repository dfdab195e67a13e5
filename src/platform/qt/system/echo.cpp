#include "platform/qt/system/echo.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/posix/fd.h"

namespace tavro::qt {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;

posix::Fd NewEchoSocket() {
    return posix::Fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
}

class EchoSocket final : public net::EchoChannel {
public:
    explicit EchoSocket(posix::Fd fd) : fd_(std::move(fd)) {}

    Reply Echo(const net::Address& to, net::Clock::time_point deadline) override {
        using net::Clock;
        // The kernel fills in the identifier (the socket's own) and the checksum, and hands this socket only the
        // replies to it; the sequence number tells this echo's reply from a late one to an echo before.
        const std::uint16_t seq = ++sequence_;
        unsigned char packet[8 + 32] = {};
        packet[0] = kEchoRequest;
        packet[6] = static_cast<unsigned char>(seq >> 8);
        packet[7] = static_cast<unsigned char>(seq & 0xFF);
        std::memcpy(packet + 8, "tavro echo", 10);

        const auto start = Clock::now();
        if (sendto(fd_.get(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to.storage), to.length) < 0)
            return {Outcome::Broken};
        for (;;) {
            const int left = net::MsLeft(deadline);
            if (left <= 0) return {};
            pollfd p{fd_.get(), POLLIN, 0};
            const int r = poll(&p, 1, left);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return {};
            if (r < 0) return {Outcome::Broken};
            unsigned char reply[1500];
            const ssize_t n = recv(fd_.get(), reply, sizeof reply, 0);
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return {Outcome::Broken};
            }
            // The datagram starts with the ICMP header, without the IP header.
            if (n < 8 || reply[0] != kEchoReply) continue;
            if (((reply[6] << 8) | reply[7]) != seq) continue;
            return {Outcome::Answered,
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()};
        }
    }

private:
    posix::Fd fd_;
    std::uint16_t sequence_ = 0;
};

}  // namespace

std::unique_ptr<net::EchoChannel> OpenEchoSocket() {
    posix::Fd fd = NewEchoSocket();
    if (!fd) return nullptr;  // EACCES: ping_group_range leaves this user out
    return std::make_unique<EchoSocket>(std::move(fd));
}

bool EchoSocketAllowed() {
    return NewEchoSocket().valid();
}

}  // namespace tavro::qt

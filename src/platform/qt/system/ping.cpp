#include "platform/qt/system/ping.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/net/posix/resolve.h"

namespace tavro::qt {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;

class Socket {
public:
    Socket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP)) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool EchoSocketAllowed() {
    const Socket s;
    return s.get() >= 0;
}

std::int64_t EchoOnce(const std::string& host, int timeoutMs) {
    using net::Clock;
    if (timeoutMs <= 0) return -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<net::posix::Address> addresses = net::posix::ResolveBefore(host, 0, AF_INET, deadline);
    if (addresses.empty()) return -1;

    const Socket s;
    if (s.get() < 0) return -1;  // EACCES: ping_group_range leaves this user out
    // The kernel fills in the identifier (the socket's own) and the checksum, and hands this socket only the
    // replies to it; the sequence number tells this echo's reply from a late one.
    static std::uint16_t sequence = 0;
    const std::uint16_t seq = ++sequence;
    unsigned char packet[8 + 32] = {};
    packet[0] = kEchoRequest;
    packet[6] = static_cast<unsigned char>(seq >> 8);
    packet[7] = static_cast<unsigned char>(seq & 0xFF);
    std::memcpy(packet + 8, "tavro echo", 10);

    const auto start = Clock::now();
    const auto& target = addresses.front();
    if (sendto(s.get(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&target.storage), target.length) <
        0)
        return -1;
    for (;;) {
        const int left = net::MsLeft(deadline);
        if (left <= 0) return -1;
        pollfd p{s.get(), POLLIN, 0};
        const int r = poll(&p, 1, left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return -1;
        unsigned char reply[1500];
        const ssize_t n = recv(s.get(), reply, sizeof reply, 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return -1;
        }
        // The datagram starts with the ICMP header, without the IP header.
        if (n < 8 || reply[0] != kEchoReply) continue;
        if (((reply[6] << 8) | reply[7]) != seq) continue;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
}

}  // namespace tavro::qt

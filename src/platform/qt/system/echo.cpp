#include "platform/qt/system/echo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace tavro::qt {
namespace {

constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
// How long a socket refused to this user stays refused before it is asked for again (the administrator may widen
// ping_group_range meanwhile).
constexpr auto kRefusedSocketRetry = std::chrono::seconds(30);

// The wall clock, which the kernel's arrival stamps are taken by.
std::int64_t WallNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

posix::Fd NewEchoSocket() {
    return posix::Fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
}

// An ICMP datagram socket that sends an echo and later collects its answer without waiting.
class WindowEcho::Socket {
public:
    enum class Read { Nothing, Answered, Broken };
    struct Answer {
        Read read = Read::Nothing;
        std::optional<std::int64_t> stampNs;  // when the kernel received it, by the wall clock
    };

    // Nothing where `fd` is none, or takes no arrival stamps.
    static std::unique_ptr<Socket> Of(posix::Fd fd) {
        const int on = 1;
        if (!fd || setsockopt(fd.get(), SOL_SOCKET, SO_TIMESTAMP, &on, sizeof on) != 0) return nullptr;
        return std::unique_ptr<Socket>(new Socket(std::move(fd)));
    }

    bool Send(const net::Address& to, std::uint16_t sequence) {
        // The kernel fills in the identifier (the socket's own) and the checksum, and hands this socket only the
        // replies to it; the sequence number tells this echo's reply from a late one to an echo before.
        unsigned char packet[8 + 32] = {};
        packet[0] = kEchoRequest;
        packet[6] = static_cast<unsigned char>(sequence >> 8);
        packet[7] = static_cast<unsigned char>(sequence & 0xFF);
        std::memcpy(packet + 8, "tavro echo", 10);
        return sendto(fd_.get(), packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&to.storage), to.length) ==
               static_cast<ssize_t>(sizeof packet);
    }

    // The answer to echo `sequence` if it has come; what came before it for older echoes is read and dropped.
    Answer Collect(std::uint16_t sequence) {
        for (;;) {
            unsigned char reply[1500];
            alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(timeval)) + 64];
            iovec part{reply, sizeof reply};
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(fd_.get(), &message, 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                return {errno == EAGAIN || errno == EWOULDBLOCK ? Read::Nothing : Read::Broken, std::nullopt};
            }
            // The datagram starts with the ICMP header, without the IP header.
            if (n < 8 || reply[0] != kEchoReply || ((reply[6] << 8) | reply[7]) != sequence) continue;
            Answer answer{Read::Answered, std::nullopt};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_TIMESTAMP) continue;
                timeval stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                answer.stampNs = (std::int64_t{stamp.tv_sec} * 1000000 + stamp.tv_usec) * 1000;
            }
            return answer;
        }
    }

private:
    explicit Socket(posix::Fd fd) : fd_(std::move(fd)) {}
    posix::Fd fd_;
};

WindowEcho::WindowEcho(net::Resolver& resolver, OpenSocket open) : resolver_(resolver), open_(std::move(open)) {}

// A lookup under way finishes by itself, its deadline bounding it; its result is dropped.
WindowEcho::~WindowEcho() = default;

std::int64_t WindowEcho::Ms(const std::string& host, int timeoutMs) {
    const net::Clock::time_point now = net::Clock::now();
    if (sent_) Collect(now);
    if (lookup_ && lookup_->errand->Finished()) TakeLookup();
    if (!sent_ && !lookup_) Start(host, timeoutMs, now);
    return latest_;
}

void WindowEcho::Start(const std::string& host, int timeoutMs, net::Clock::time_point now) {
    if (timeoutMs <= 0) return NoEcho();
    if (!socket_) {
        if (now < nextOpen_) return;
        socket_ = Socket::Of(open_());
        if (!socket_) {
            nextOpen_ = now + kRefusedSocketRetry;
            latest_ = -1;
            return;
        }
    }
    if (rules_.NeedsLookup(host, now)) {
        // A literal needs no lookup, and so no thread.
        in_addr literal{};
        if (inet_pton(AF_INET, host.c_str(), &literal) == 1) {
            net::Address address;
            auto* in = reinterpret_cast<sockaddr_in*>(&address.storage);
            in->sin_family = AF_INET;
            in->sin_addr = literal;
            address.length = sizeof(sockaddr_in);
            rules_.LookedUp(host, address, now);
        } else {
            // The resolver refuses what cannot be a name at once, and bounds the rest by the deadline.
            const net::Clock::time_point deadline = now + std::chrono::milliseconds(timeoutMs);
            auto errand = net::Errand<std::vector<net::Address>>::Start(
                [&resolver = resolver_, host, deadline] { return resolver.ResolveBefore(host, 0, AF_INET, deadline); });
            if (!errand) {
                rules_.LookedUp(host, std::nullopt, now);
                return NoEcho();  // no thread to be had
            }
            lookup_ = Lookup{host, now, std::move(errand)};
            return;
        }
    }
    sequence_ = static_cast<std::uint16_t>(sequence_ + 1);
    sentWallNs_ = WallNs();
    if (!socket_->Send(*rules_.Target(), sequence_)) {
        socket_.reset();
        return Finish(-1, false, now);
    }
    sent_ = true;
    timeoutMs_ = timeoutMs;
    deadline_ = now + std::chrono::milliseconds(timeoutMs);
}

void WindowEcho::TakeLookup() {
    const Lookup lookup = std::move(*lookup_);
    lookup_.reset();
    const std::optional<std::vector<net::Address>> found = lookup.errand->Take();
    std::optional<net::Address> address;
    if (found && !found->empty()) address = found->front();
    rules_.LookedUp(lookup.host, address, lookup.start);
    if (!address) NoEcho();
}

void WindowEcho::Collect(net::Clock::time_point now) {
    const std::int64_t readNs = WallNs();
    const Socket::Answer answer = socket_->Collect(sequence_);
    switch (answer.read) {
        case Socket::Read::Broken:
            socket_.reset();
            return Finish(-1, false, now);
        case Socket::Read::Answered: {
            // A stamp taken as the answer was read, not as it came (the kernel turns its stamps on a moment after
            // the socket asks, which may be after the first answer), says only that it came: the latest stays.
            if (!answer.stampNs || *answer.stampNs >= readNs || *answer.stampNs < sentWallNs_)
                return Finish(std::nullopt, true, now);
            const std::int64_t ms = (*answer.stampNs - sentWallNs_) / 1000000;
            // An answer after the echo's time was up is none, as it would have been to a wait that ended then.
            if (ms > timeoutMs_) return Finish(-1, false, now);
            return Finish(ms, true, now);
        }
        case Socket::Read::Nothing:
            if (now >= deadline_) Finish(-1, false, now);
            return;
    }
}

void WindowEcho::Finish(std::optional<std::int64_t> ms, bool answered, net::Clock::time_point end) {
    sent_ = false;
    if (ms) latest_ = *ms;
    rules_.Ended(answered, end);
}

void WindowEcho::NoEcho() {
    latest_ = -1;
}

}  // namespace tavro::qt

// The POSIX side of platform/net/socket.h: sockets need no start, and waits are poll().
#include <poll.h>

#include <cerrno>

#include "platform/net/socket.h"

namespace tavro::net {

bool SocketsReady() {
    return true;
}

OwnedSocket OpenStreamSocket(int family) {
    return OwnedSocket(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

bool LastCallWouldBlock() {
    return errno == EINPROGRESS || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

std::vector<Readiness> WaitForAny(const std::vector<SocketHandle>& sockets, bool write, Clock::time_point until) {
    std::vector<pollfd> polled;
    for (const SocketHandle s : sockets) polled.push_back({s, static_cast<short>(write ? POLLOUT : POLLIN), 0});
    std::vector<Readiness> state(sockets.size(), Readiness::Waiting);
    for (;;) {
        const int ms = MsUntil(until);
        if (ms <= 0) return state;
        const int r = poll(polled.data(), polled.size(), ms);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return std::vector<Readiness>(sockets.size(), Readiness::Failed);
        // An error or hang-up counts as ready, for the call that follows to report.
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents != 0) state[i] = Readiness::Ready;
        return state;
    }
}

}  // namespace tavro::net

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

bool WaitFor(SocketHandle s, bool write, Clock::time_point deadline) {
    for (;;) {
        const int ms = MsLeft(deadline);
        if (ms <= 0) return false;
        pollfd p{s, static_cast<short>(write ? POLLOUT : POLLIN), 0};
        const int r = poll(&p, 1, ms);
        // An error or hang-up counts as ready, for the call that follows to report.
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace tavro::net

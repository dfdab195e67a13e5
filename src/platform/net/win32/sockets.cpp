// The Winsock side of platform/net/socket.h: Winsock started once, and waits through select(), which (unlike
// WSAPoll on Windows 7) reports a connection that failed.
#include "platform/net/socket.h"

namespace tavro::net {

bool SocketsReady() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

OwnedSocket OpenStreamSocket(int family) {
    OwnedSocket s(socket(family, SOCK_STREAM, IPPROTO_TCP));
    u_long nonBlocking = 1;
    if (s && ioctlsocket(s.get(), FIONBIO, &nonBlocking) != 0) s.Reset();
    return s;
}

bool LastCallWouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

bool WaitFor(SocketHandle s, bool write, Clock::time_point deadline) {
    const int ms = MsLeft(deadline);
    if (ms <= 0) return false;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(s, &ready);
    // A connection that failed shows in the exception set, not as writable.
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(s, &failed);
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    const int r = select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &tv);
    return r > 0 && !FD_ISSET(s, &failed);
}

}  // namespace tavro::net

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

std::vector<Readiness> WaitForAny(const std::vector<SocketHandle>& sockets, bool write, Clock::time_point until) {
    std::vector<Readiness> state(sockets.size(), Readiness::Waiting);
    const int ms = MsUntil(until);
    if (ms <= 0) return state;
    if (sockets.size() > FD_SETSIZE) return std::vector<Readiness>(sockets.size(), Readiness::Failed);
    fd_set ready;
    FD_ZERO(&ready);
    // A connection that failed shows in the exception set, not as writable.
    fd_set failed;
    FD_ZERO(&failed);
    for (const SocketHandle s : sockets) {
        FD_SET(s, &ready);
        FD_SET(s, &failed);
    }
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    if (select(0, write ? nullptr : &ready, write ? &ready : nullptr, &failed, &tv) < 0)
        return std::vector<Readiness>(sockets.size(), Readiness::Failed);
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        if (FD_ISSET(sockets[i], &failed))
            state[i] = Readiness::Failed;
        else if (FD_ISSET(sockets[i], &ready))
            state[i] = Readiness::Ready;
    }
    return state;
}

}  // namespace tavro::net

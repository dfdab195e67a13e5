// The sockets both platforms share: Winsock has the BSD calls (socket, connect, send, recv, getaddrinfo) with the same
// signatures, so the network code is written once against them. What differs is here, declared once and defined per
// platform (win32/sockets.cpp, posix/sockets.cpp).
#pragma once

#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/win32/base/handle.h"
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/posix/fd.h"
#endif

#include "platform/net/http.h"

namespace tavro::net {

#ifdef _WIN32
using SocketHandle = SOCKET;
using OwnedSocket = win32::OwnedSocket;
#else
using SocketHandle = int;
using OwnedSocket = posix::Fd;
#endif

// A peer that has gone must give send() an error, not a SIGPIPE that ends the program (POSIX only has the signal).
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0;
#endif

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// True once sockets can be used. Winsock is started at the first call and never stopped: the echo runs every second
// and should not pay for starting it again.
bool SocketsReady();
// A non-blocking stream socket of `family`; not valid when none could be made.
OwnedSocket OpenStreamSocket(int family);
// Whether the socket call that just failed only would have blocked (or was interrupted): a connect under way, or a
// send or receive to try again after a wait.
bool LastCallWouldBlock();
// Whole milliseconds until `until`, rounded up so that a wait does not end just short of it; 0 once it has come.
inline int MsUntil(Clock::time_point until) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

enum class Readiness : unsigned char { Waiting, Ready, Failed };
// Waits until one of `sockets` is ready to write (or to read), or `until` comes; what each is then, all Waiting when
// `until` came first. Failed where the platform tells a failure apart (a connection refused, on Windows) and for all
// when the wait itself fails; elsewhere a failed socket is Ready, and the call that follows (or SO_ERROR, after a
// connect) reports the failure. One wait for many sockets, so that connection attempts race without a thread each.
std::vector<Readiness> WaitForAny(const std::vector<SocketHandle>& sockets, bool write, Clock::time_point until);

}  // namespace tavro::net

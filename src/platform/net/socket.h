// The sockets both platforms share: Winsock has the BSD calls (socket, connect, send, recv, getaddrinfo) with the same
// signatures, so the network code is written once against them. What differs is here, declared once and defined per
// platform (win32/sockets.cpp, posix/sockets.cpp).
#pragma once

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
// True when the socket is ready to write (or to read) before `deadline`. False when the deadline came first, and
// where the platform says so at once, when the socket failed; elsewhere the call that follows reports the failure.
bool WaitFor(SocketHandle s, bool write, Clock::time_point deadline);

}  // namespace tavro::net

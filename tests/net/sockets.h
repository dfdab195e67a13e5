// The few socket calls where Winsock and POSIX differ, so that the test server is one source for both builds.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace test_sockets {

#ifdef _WIN32
using Handle = SOCKET;
constexpr Handle kNone = INVALID_SOCKET;
using Length = int;
constexpr int kSendFlags = 0;
inline void Start() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
inline void Stop() {
    WSACleanup();
}
inline void Close(Handle s) {
    closesocket(s);
}
inline void ShutdownSend(Handle s) {
    shutdown(s, SD_SEND);
}
inline void SetSendTimeout(Handle s, int ms) {
    const DWORD timeout = static_cast<DWORD>(ms);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
}
#else
using Handle = int;
constexpr Handle kNone = -1;
using Length = socklen_t;
// A client that has gone must give the server an error, not a SIGPIPE that ends the test program.
constexpr int kSendFlags = MSG_NOSIGNAL;
inline void Start() {}
inline void Stop() {}
inline void Close(Handle s) {
    close(s);
}
inline void ShutdownSend(Handle s) {
    shutdown(s, SHUT_WR);
}
inline void SetSendTimeout(Handle s, int ms) {
    timeval timeout{ms / 1000, (ms % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}
#endif

}  // namespace test_sockets

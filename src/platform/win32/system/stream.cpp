// The HTTP client's stream sockets on Winsock: non-blocking sockets waited on with select() until the deadline.
#include <algorithm>

#include "platform/net/http.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/system/resolve.h"
#include "platform/win32/system/winsock.h"

namespace tavro::win32::sys {

namespace {

// What one select call reported for a socket.
enum class Wait { Ready, TimedOut, Error };

Wait WaitFor(SOCKET s, bool forWrite, Clock::time_point deadline) {
    const int ms = MsLeft(deadline);
    // Once the deadline has passed, select is not called at all.
    if (ms <= 0) return Wait::TimedOut;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    fd_set except;
    FD_ZERO(&except);
    FD_SET(s, &except);
    // Example: 2500 ms left gives 2 seconds and 500000 microseconds.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores select's first argument; a non-blocking connect that fails is reported in
    // the exception set, not as writable.
    const int r = select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &except, &tv);
    if (r == 0) return Wait::TimedOut;
    if (r < 0 || FD_ISSET(s, &except)) return Wait::Error;
    return Wait::Ready;
}

// Gives either a connected socket or INVALID_SOCKET, closing the socket on every failure.
SOCKET ConnectBefore(const Address& a, Clock::time_point deadline) {
    SOCKET s = socket(a.storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    // WSAEWOULDBLOCK means the connection is still being made; writability then marks its end.
    if (connect(s, reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    if (WaitFor(s, true, deadline) != Wait::Ready) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    int error = 0;
    int len = sizeof error;
    // SO_ERROR confirms the connection really succeeded, not merely that the wait ended.
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0 || error != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

class WinsockStream final : public net::Stream {
public:
    explicit WinsockStream(SOCKET s) : socket_(s) {}

    // Sends at most 64 KiB per call and moves on by what send took: 70000 bytes go as 65536 and
    // then 4464, if each is taken whole.
    bool SendAll(const std::string& data, Clock::time_point deadline) override {
        std::size_t sent = 0;
        while (sent < data.size()) {
            if (WaitFor(socket_.get(), true, deadline) != Wait::Ready) return false;
            const int n = send(socket_.get(), data.data() + sent,
                               static_cast<int>(std::min<std::size_t>(data.size() - sent, 65536)), 0);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
                continue;
            } else {
                return false;
            }
        }
        return true;
    }

    // Appends one chunk of up to 16384 bytes per call; Closed means the peer shut down in order.
    Received Receive(std::string& into, Clock::time_point deadline) override {
        for (;;) {
            if (WaitFor(socket_.get(), false, deadline) != Wait::Ready) return Received::Failed;
            char chunk[16384];
            const int n = recv(socket_.get(), chunk, sizeof chunk, 0);
            if (n > 0) {
                into.append(chunk, static_cast<std::size_t>(n));
                return Received::Data;
            }
            if (n == 0) return Received::Closed;
            if (WSAGetLastError() != WSAEWOULDBLOCK) return Received::Failed;
        }
    }

private:
    OwnedSocket socket_;
};

class WinsockConnector final : public net::Connector {
public:
    std::unique_ptr<net::Stream> Connect(const std::string& host, unsigned short port,
                                         Clock::time_point deadline) override {
        if (!EnsureWinsock()) return nullptr;
        // Each resolved address is tried in turn under the same deadline, so one slow address may
        // use up all the time left.
        for (const Address& a : ResolveBefore(host, port, AF_UNSPEC, deadline)) {
            const SOCKET s = ConnectBefore(a, deadline);
            if (s != INVALID_SOCKET) return std::make_unique<WinsockStream>(s);
        }
        return nullptr;
    }
};

}  // namespace

}  // namespace tavro::win32::sys

namespace tavro::net {

// A single connector shared by every caller, built on the first call.
Connector& SystemConnector() {
    static win32::sys::WinsockConnector connector;
    return connector;
}

}  // namespace tavro::net

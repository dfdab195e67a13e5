// The HTTP client's stream sockets: non-blocking sockets whose every wait ends at the deadline.
#include <algorithm>
#include <utility>

#include "platform/net/http.h"
#include "platform/net/resolve.h"
#include "platform/net/socket.h"

namespace tavro::net {

namespace {

OwnedSocket ConnectBefore(const Address& a, Clock::time_point deadline) {
    OwnedSocket s = OpenStreamSocket(a.storage.ss_family);
    if (!s) return s;
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0 && !LastCallWouldBlock())
        return {};
    if (!WaitFor(s.get(), true, deadline)) return {};
    int error = 0;
    socklen_t len = sizeof error;
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) != 0 || error != 0) return {};
    return s;
}

class SocketStream final : public Stream {
public:
    explicit SocketStream(OwnedSocket s) : socket_(std::move(s)) {}

    bool SendAll(const std::string& data, Clock::time_point deadline) override {
        std::size_t sent = 0;
        while (sent < data.size()) {
            if (!WaitFor(socket_.get(), true, deadline)) return false;
            const auto n = send(socket_.get(), data.data() + sent,
                                static_cast<int>(std::min<std::size_t>(data.size() - sent, 65536)), kSendFlags);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n == 0 || !LastCallWouldBlock()) {
                return false;
            }
        }
        return true;
    }

    Received Receive(std::string& into, Clock::time_point deadline) override {
        for (;;) {
            if (!WaitFor(socket_.get(), false, deadline)) return Received::Failed;
            char chunk[16384];
            const auto n = recv(socket_.get(), chunk, static_cast<int>(sizeof chunk), 0);
            if (n > 0) {
                into.append(chunk, static_cast<std::size_t>(n));
                return Received::Data;
            }
            if (n == 0) return Received::Closed;
            if (!LastCallWouldBlock()) return Received::Failed;
        }
    }

private:
    OwnedSocket socket_;
};

class SocketConnector final : public Connector {
public:
    explicit SocketConnector(Resolver& resolver) : resolver_(resolver) {}

    std::unique_ptr<Stream> Connect(const std::string& host, unsigned short port, Clock::time_point deadline) override {
        if (!SocketsReady()) return nullptr;
        for (const Address& a : resolver_.ResolveBefore(host, port, AF_UNSPEC, deadline)) {
            OwnedSocket s = ConnectBefore(a, deadline);
            if (s) return std::make_unique<SocketStream>(std::move(s));
        }
        return nullptr;
    }

private:
    Resolver& resolver_;
};

}  // namespace

std::unique_ptr<Connector> MakeConnector(Resolver& resolver) {
    return std::make_unique<SocketConnector>(resolver);
}

Connector& SystemConnector() {
    static SocketConnector connector(SystemResolver());
    return connector;
}

}  // namespace tavro::net

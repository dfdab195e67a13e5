// The HTTP client's stream sockets: non-blocking sockets whose every wait ends at the deadline, connected by racing
// the host's addresses.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/net/http.h"
#include "platform/net/resolve.h"
#include "platform/net/socket.h"

namespace tavro::net {

namespace {

// A name's first addresses are plenty to race, and a bound keeps the attempts within what one select() takes on
// Windows (64 sockets).
constexpr std::size_t kMostAddresses = 16;

bool WaitFor(SocketHandle s, bool write, Clock::time_point deadline) {
    return WaitForAny({s}, write, deadline).front() == Readiness::Ready;
}

// A connect begun on a fresh non-blocking socket: the socket while the connection is under way (or made already),
// nothing when it failed at once (refused, unreachable).
OwnedSocket StartConnect(const Address& a) {
    OwnedSocket s = OpenStreamSocket(a.storage.ss_family);
    if (s && connect(s.get(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0 && !LastCallWouldBlock())
        s.Reset();
    return s;
}

// Whether a connect that the wait reported as ready has made its connection rather than failed.
bool Connected(SocketHandle s) {
    int error = 0;
    socklen_t len = sizeof error;
    return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) == 0 && error == 0;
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
    SocketConnector(Resolver& resolver, std::chrono::milliseconds attemptDelay)
        : resolver_(resolver), attemptDelay_(attemptDelay) {}

    std::unique_ptr<Stream> Connect(const std::string& host, unsigned short port, Clock::time_point deadline) override {
        if (!SocketsReady()) return nullptr;
        std::vector<Address> addresses = InterleaveFamilies(resolver_.ResolveBefore(host, port, AF_UNSPEC, deadline));
        if (addresses.size() > kMostAddresses) addresses.resize(kMostAddresses);

        // The next address's turn comes when the latest attempt has gone `attemptDelay_` without an answer, or at
        // once when an attempt fails, at its start or later: nothing waits on an address that has said no.
        std::vector<OwnedSocket> racing;  // the attempts under way, oldest first
        std::size_t next = 0;             // the address whose turn comes next
        Clock::time_point nextTurn = Clock::now();
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline) return nullptr;
            const bool more = next < addresses.size();
            if (more && now >= nextTurn) {
                OwnedSocket s = StartConnect(addresses[next++]);
                nextTurn = s ? now + attemptDelay_ : now;
                if (s) racing.push_back(std::move(s));
                continue;
            }
            if (racing.empty()) return nullptr;  // every address has failed

            std::vector<SocketHandle> handles;
            for (const OwnedSocket& s : racing) handles.push_back(s.get());
            const std::vector<Readiness> state =
                WaitForAny(handles, true, more ? std::min(nextTurn, deadline) : deadline);
            std::vector<OwnedSocket> still;
            for (std::size_t i = 0; i < racing.size(); ++i) {
                if (state[i] == Readiness::Waiting) {
                    still.push_back(std::move(racing[i]));
                } else if (state[i] == Readiness::Ready && Connected(handles[i])) {
                    // The first to connect wins; the others close as `racing` goes.
                    return std::make_unique<SocketStream>(std::move(racing[i]));
                } else {
                    nextTurn = Clock::now();
                }
            }
            racing = std::move(still);
        }
    }

private:
    Resolver& resolver_;
    const std::chrono::milliseconds attemptDelay_;
};

}  // namespace

std::unique_ptr<Connector> MakeConnector(Resolver& resolver, std::chrono::milliseconds attemptDelay) {
    return std::make_unique<SocketConnector>(resolver, attemptDelay);
}

}  // namespace tavro::net

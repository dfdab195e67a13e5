// The HTTP client's stream sockets on POSIX: non-blocking sockets waited on with poll() until the deadline.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/net/http.h"
#include "platform/net/posix/resolve.h"

namespace tavro::net::posix {

namespace {

// Ready when `events` came on the socket before the deadline; an error or hang-up counts as ready, for the call
// that follows to report.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    // Only EINTR repeats the poll. The time left is worked out again each pass, so interruptions
    // never stretch the deadline.
    for (;;) {
        const int ms = MsLeft(deadline);
        if (ms <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, ms);
        if (r > 0) return true;
        // A result of 0 means the time ran out. A negative result with any other errno is a
        // failure.
        if (r == 0 || errno != EINTR) return false;
    }
}

// Sole owner of a descriptor: it closes the descriptor on destruction unless release() has handed
// it on. Copying is deleted so it is never closed twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Returns a connected descriptor that the caller now owns, or -1. On every early return `s` closes
// the socket.
int ConnectBefore(const Address& a, Clock::time_point deadline) {
    Fd s(socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (s.get() < 0) return -1;
    // On a non-blocking socket, EINPROGRESS only means the connection is under way.
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&a.storage), a.length) != 0 && errno != EINPROGRESS)
        return -1;
    if (!WaitFor(s.get(), POLLOUT, deadline)) return -1;
    int error = 0;
    socklen_t len = sizeof error;
    // Writability alone does not show success. SO_ERROR holds the outcome of the pending connect,
    // such as a refused connection.
    if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return -1;
    return s.release();
}

class PosixStream final : public Stream {
public:
    explicit PosixStream(int fd) : fd_(fd) {}

    bool SendAll(const std::string& data, Clock::time_point deadline) override {
        std::size_t sent = 0;
        while (sent < data.size()) {
            // Each piece waits for room first. A send that would still block goes round again, and
            // that wait is bounded by the same deadline.
            if (!WaitFor(fd_.get(), POLLOUT, deadline)) return false;
            // MSG_NOSIGNAL: a peer that has gone must give an error here, not a SIGPIPE that ends the program.
            const ssize_t n =
                send(fd_.get(), data.data() + sent, std::min<std::size_t>(data.size() - sent, 65536), MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                continue;
            } else {
                // A send of 0 bytes, or any other error, ends the attempt.
                return false;
            }
        }
        return true;
    }

    Received Receive(std::string& into, Clock::time_point deadline) override {
        for (;;) {
            // Readiness can be spurious; a recv that would block loops back here and waits again
            // until the deadline.
            if (!WaitFor(fd_.get(), POLLIN, deadline)) return Received::Failed;
            char chunk[16384];
            const ssize_t n = recv(fd_.get(), chunk, sizeof chunk, 0);
            if (n > 0) {
                into.append(chunk, static_cast<std::size_t>(n));
                return Received::Data;
            }
            if (n == 0) return Received::Closed;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Received::Failed;
        }
    }

private:
    Fd fd_;
};

class PosixConnector final : public Connector {
public:
    explicit PosixConnector(Resolver& resolver) : resolver_(resolver) {}

    // Addresses are tried in the order resolution gives them, all under one deadline. An address
    // that hangs can use up the time left for the later ones. An empty resolution yields nullptr.
    std::unique_ptr<Stream> Connect(const std::string& host, unsigned short port, Clock::time_point deadline) override {
        for (const Address& a : resolver_.ResolveBefore(host, port, AF_UNSPEC, deadline)) {
            const int fd = ConnectBefore(a, deadline);
            if (fd >= 0) return std::make_unique<PosixStream>(fd);
        }
        return nullptr;
    }

private:
    Resolver& resolver_;
};

}  // namespace

std::unique_ptr<Connector> MakeConnector(Resolver& resolver) {
    return std::make_unique<PosixConnector>(resolver);
}

}  // namespace tavro::net::posix

namespace tavro::net {

Connector& SystemConnector() {
    // Built once on first call. It holds a reference to the static SystemResolver, which outlives
    // it.
    static posix::PosixConnector connector(posix::SystemResolver());
    return connector;
}

}  // namespace tavro::net

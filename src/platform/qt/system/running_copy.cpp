#include "platform/qt/system/running_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QCryptographicHash>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tavro::qt {
namespace {

// How long a later start waits for the running copy to take its request. A copy still starting shows its window
// itself when its start is done; one that never gets that far is not worth more of the user's wait.
constexpr auto kWaitForCopy = std::chrono::seconds(30);
constexpr auto kLookEvery = std::chrono::milliseconds(20);
constexpr char kShow[] = "show";

// The settings file as one path whatever way it was reached: its folder with every link followed.
std::string CanonicalPath(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return path;
    const std::string base = std::strcmp(resolved, "/") == 0 ? std::string() : std::string(resolved);
    return base + path.substr(slash);
}

// The runtime folder's files for the settings file at `settingsPath`, without their endings; "" where this user
// has no runtime folder. Named by a hash: a path may be long and hold anything, and a socket's path is short.
std::string NameFor(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    // $XDG_RUNTIME_DIR, or Qt's private folder of this user where the session sets none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return {};
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(CanonicalPath(settingsPath)), QCryptographicHash::Sha256);
    return runtime.toStdString() + "/tavro-" + hash.toHex().left(32).toStdString();
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Asks the copy bound to the socket to show its window; false while there is none to take it (not bound yet, the
// socket of a copy that was killed, or one whose queue is full because it takes nothing).
bool AskToShow(const std::string& socketPath) {
    sockaddr_un address;
    if (!SocketAddress(socketPath, address)) return false;
    const posix::Fd socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket) return false;
    return sendto(socket.get(), kShow, sizeof kShow - 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) == static_cast<ssize_t>(sizeof kShow - 1);
}

}  // namespace

RunningCopy::Start RunningCopy::Claim(const std::string& settingsPath, std::function<void()> showRequested) {
    const std::string name = NameFor(settingsPath);
    if (name.empty()) return Start::First;
    // Close-on-exec: a program that the to-do task starts must not keep the lock after this copy has ended.
    lock_.Reset(open((name + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock_) return Start::First;

    const std::string socketPath = name + ".socket";
    const auto deadline = std::chrono::steady_clock::now() + kWaitForCopy;
    for (;;) {
        // Held by the copy that runs until it ends, however it ends.
        if (flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) return Start::First;
        if (AskToShow(socketPath) || std::chrono::steady_clock::now() >= deadline) return Start::AnotherRuns;
        std::this_thread::sleep_for(kLookEvery);
    }

    // A socket left by a copy that was killed is no one's: this copy holds the lock now.
    unlink(socketPath.c_str());
    sockaddr_un address;
    if (!SocketAddress(socketPath, address)) return Start::First;
    socket_.Reset(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket_ || bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        socket_.Reset();
        return Start::First;
    }
    socketPath_ = socketPath;
    chmod(socketPath.c_str(), 0600);
    showRequested_ = std::move(showRequested);
    notifier_ = std::make_unique<QSocketNotifier>(socket_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Received(); });
    return Start::First;
}

void RunningCopy::Received() {
    // Starts that came together make one request.
    bool asked = false;
    char datagram[16];
    ssize_t n;
    while ((n = recv(socket_.get(), datagram, sizeof datagram, MSG_DONTWAIT)) >= 0)
        if (static_cast<std::size_t>(n) == sizeof kShow - 1 && std::memcmp(datagram, kShow, sizeof kShow - 1) == 0)
            asked = true;
    if (asked && showRequested_) showRequested_();
}

RunningCopy::~RunningCopy() {
    notifier_.reset();
    // Removed while the lock is still held, so that it is never a later copy's socket that goes.
    if (socket_) unlink(socketPath_.c_str());
    socket_.Reset();
    lock_.Reset();
}

}  // namespace tavro::qt

/*
 * Turns SIGTERM, SIGHUP and SIGINT into a call of the ending callback on the Qt event loop. The
 * signal handler writes a byte into a nonblocking socket pair, and a socket notifier on the read
 * end drains every byte before calling back. The constructor installs the handlers and keeps the
 * earlier ones, which the destructor restores before closing both ends.
 */
#include "platform/qt/app/session_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/fd.h"

namespace tavro::qt {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Written from the signal handler, read on the event loop: a write is all a signal handler may safely do.
posix::Fd g_readEnd;
posix::Fd g_writeEnd;
// Holds one earlier action per entry of kSignals, in the same order.
struct sigaction g_before[3];

void OnSignal(int) {
    // The handler can interrupt any code, so errno is put back. On a full socket the write fails
    // rather than blocks.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_writeEnd.get(), &byte, 1);
    errno = saved;
}

}  // namespace

SessionEndSignals::SessionEndSignals(std::function<void()> ending) : ending_(std::move(ending)) {
    int ends[2];
    // If the socket pair fails, no handler is installed, and the destructor, finding no notifier,
    // restores nothing.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) return;
    g_readEnd.Reset(ends[0]);
    g_writeEnd.Reset(ends[1]);
    notifier_ = std::make_unique<QSocketNotifier>(g_readEnd.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        char bytes[16];
        while (read(g_readEnd.get(), bytes, sizeof bytes) > 0) {
        }
        if (ending_) ending_();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &g_before[i]);
}

SessionEndSignals::~SessionEndSignals() {
    if (!notifier_) return;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
    notifier_.reset();
    g_readEnd.Reset();
    g_writeEnd.Reset();
}

}  // namespace tavro::qt

#include "platform/qt/system/nested.h"

#include <QDBusPendingCallWatcher>
#include <vector>

#include "app/waits.h"

namespace tavro::qt {
namespace {

// The window's thread only.
std::vector<NestedLoop*> g_running;

}  // namespace

NestedLoop::NestedLoop() = default;

NestedLoop::~NestedLoop() = default;

bool NestedLoop::Run() {
    g_running.push_back(this);
    loop_.exec();
    g_running.pop_back();
    WaitReturned();
    return !ended_;
}

void NestedLoop::EndAll() {
    for (NestedLoop* nested : g_running) {
        nested->ended_ = true;
        nested->loop_.quit();
    }
}

NestedWait::NestedWait(int timeoutMs) {
    if (timeoutMs < 0) return;
    limit_.setSingleShot(true);
    QObject::connect(&limit_, &QTimer::timeout, &nested_.loop(), [this] {
        timedOut_ = true;
        Wake();
    });
    limit_.start(timeoutMs);
}

bool NestedWait::Until(const std::function<bool()>& done) {
    // Looked at before every turn: a wake that came before the loop ran is not lost.
    while (!done()) {
        if (timedOut_ || ended_) return false;
        if (!nested_.Run()) ended_ = true;
    }
    return true;
}

std::optional<QDBusMessage> CallWhileLooping(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs) {
    QDBusPendingCallWatcher watcher(QDBusConnection(bus).asyncCall(call, timeoutMs));
    // The bus ends the call with an error reply at `timeoutMs` itself; the wait has no limit of its own.
    NestedWait wait;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, wait.Context(), [&wait] { wait.Wake(); });
    if (!wait.Until([&watcher] { return watcher.isFinished(); })) return std::nullopt;
    return watcher.reply();
}

}  // namespace tavro::qt

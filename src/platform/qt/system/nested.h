// The nested event loops the program waits in (a message box, the open-file dialog, the page fetch, the system's
// services on D-Bus, programs starting and ending). Each runs until what it waits on is done, or until the window
// goes: EndAll() ends every one running, so that a handler waiting in one gets back to the gate, which then goes no
// further with it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/errand.h"

namespace tavro::qt {

class NestedLoop {
public:
    NestedLoop();
    ~NestedLoop();
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

    QEventLoop& loop() { return loop_; }
    // Runs until quit; false when EndAll() ended it.
    bool Run();
    // Ends every loop that runs now (the window went).
    static void EndAll();

private:
    QEventLoop loop_;
    bool ended_ = false;
};

// Waits in a nested loop, the window painting and ticking meanwhile, until `done` holds. Whatever may have made it
// hold wakes the wait through Wake(), connected with Context() as the receiver.
class NestedWait {
public:
    // No limit when `timeoutMs` is negative.
    explicit NestedWait(int timeoutMs = -1);
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

    QObject* Context() { return &nested_.loop(); }
    void Wake() { nested_.loop().quit(); }
    // True once `done` holds; false when the time ran out or the window went first (Ended()).
    bool Until(const std::function<bool()>& done);
    bool Ended() const { return ended_; }

private:
    NestedLoop nested_;
    QTimer limit_;
    bool timedOut_ = false;
    bool ended_ = false;
};

// Sends `call` on `bus` and waits for the answer in a nested loop. The answer, or an error message when the service
// refused, failed or did not answer within `timeoutMs`; nothing when the window went first (the answer, when it
// comes, is dropped).
std::optional<QDBusMessage> CallWhileLooping(const QDBusConnection& bus, const QDBusMessage& call, int timeoutMs);

// Runs `work` on a worker (net::Errand) while this thread keeps painting and ticking in a nested loop. Nothing when
// the loop was ended first or the work threw: a window that went must not wait for the work, which is left to finish
// by itself and whose result is dropped.
template <typename T>
std::optional<T> RunWhileLooping(std::function<T()> work) {
    // The loop the worker wakes when it is done, for as long as the loop is there to be woken.
    struct Waker {
        std::mutex mutex;
        QEventLoop* loop = nullptr;
    };
    const auto waker = std::make_shared<Waker>();
    NestedLoop nested;
    waker->loop = &nested.loop();
    // The loop goes with this call, also when the wait ends the handler: the worker must not wake it after that.
    struct Unwaited {
        Waker& waker;
        ~Unwaited() {
            std::lock_guard<std::mutex> lock(waker.mutex);
            waker.loop = nullptr;
        }
    } unwaited{*waker};
    const auto errand = net::Errand<T>::Start(std::move(work), [waker] {
        std::lock_guard<std::mutex> lock(waker->mutex);
        if (waker->loop) QMetaObject::invokeMethod(waker->loop, "quit", Qt::QueuedConnection);
    });
    if (!errand) return std::nullopt;  // no thread to be had
    while (!errand->Finished())
        if (!nested.Run()) return std::nullopt;
    return errand->Take();
}

}  // namespace tavro::qt

// The nested event loops the program waits in (a message box, the open-file dialog, the page fetch). Each runs
// until what it waits on is done, or until the window goes: EndAll() ends every one running, so that a handler
// waiting in one gets back to the gate, which then goes no further with it.
#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// Runs `work` on a worker thread while this thread keeps painting and ticking in a nested loop. Nothing when the
// loop was ended first or the work threw: a window that went must not wait for the work, which is left to finish
// by itself and whose result is dropped.
template <typename T>
std::optional<T> RunWhileLooping(std::function<T()> work) {
    struct Shared {
        std::mutex mutex;
        std::optional<T> result;
        bool done = false;
        QEventLoop* waiting = nullptr;  // the loop to wake, while there is one
    };
    auto shared = std::make_shared<Shared>();
    NestedLoop nested;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->waiting = &nested.loop();
    }
    try {
        std::thread([shared, work = std::move(work)] {
            std::optional<T> result;
            // Nothing may leave a thread's entry: an exception here would end the whole program.
            try {
                result = work();
            } catch (...) {
                result.reset();
            }
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->result = std::move(result);
            shared->done = true;
            if (shared->waiting) QMetaObject::invokeMethod(shared->waiting, "quit", Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        return std::nullopt;  // no thread to be had
    }
    bool finished = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->done) {
                finished = true;
                break;
            }
        }
        if (!nested.Run()) break;
    }
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->waiting = nullptr;
    if (!finished) return std::nullopt;
    return std::move(shared->result);
}

}  // namespace tavro::qt

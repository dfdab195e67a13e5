// Work run on a thread of its own, whose result comes back through state that the thread shares with whoever waits
// for it. A caller that stops waiting (its deadline came, its window went) leaves the work to finish by itself; the
// result is then dropped. The one way both programs run something off the window's thread: the page fetch and the
// clock's prompt while the window goes on (win32/system/pump.h, qt/system/nested.h), the name lookups that may hang
// (one_in_flight.h), and the echo's worker (latest.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tavro::net {

// Starts `body` on a new thread that nobody joins. False when no thread can be had. On Windows a thread of Windows'
// own: MinGW's thread library, detaching a thread that ends at once, now and then leaves the next thread it starts
// never running (win32/threads.cpp, posix/threads.cpp).
bool StartThread(std::function<void()> body);

template <typename T>
class Errand {
public:
    // Starts `work`; `finished` runs on the worker once the result is in, to wake whoever waits in a loop of its
    // own, and must throw nothing. Nothing when no thread can be had.
    static std::shared_ptr<Errand> Start(std::function<T()> work, std::function<void()> finished = {}) {
        auto errand = std::shared_ptr<Errand>(new Errand());
        // The thread holds the errand, not its caller: it may finish after every caller has gone.
        const bool started = StartThread([errand, work = std::move(work), finished = std::move(finished)] {
            std::optional<T> result;
            // Nothing may leave a thread's entry: an exception here would end the whole program.
            try {
                result = work();
            } catch (...) {
                result.reset();
            }
            {
                std::lock_guard<std::mutex> lock(errand->mutex_);
                errand->result_ = std::move(result);
                errand->finished_ = true;
            }
            errand->done_.notify_all();
            if (finished) finished();
        });
        return started ? errand : nullptr;
    }

    bool Finished() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }
    // True once finished, false when `deadline` came first.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const {
        std::unique_lock<std::mutex> lock(mutex_);
        return done_.wait_until(lock, deadline, [this] { return finished_; });
    }
    // For work that a bound of its own ends.
    void Wait() const {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
    }
    // The result once finished: nothing before, and when the work threw. Take hands it to its one waiter; Result
    // gives each of several a copy.
    std::optional<T> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(result_, std::nullopt);
    }
    std::optional<T> Result() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return result_;
    }

private:
    Errand() = default;

    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    bool finished_ = false;
    std::optional<T> result_;
};

}  // namespace tavro::net

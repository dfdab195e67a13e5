// A measurement that a window asks for every second and must never wait on: the window gets the latest finished
// result at once, and a new measurement starts on the worker whenever none is running.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/net/errand.h"

namespace tavro::net {

template <typename Request, typename Result>
class Latest {
public:
    using Measure = std::function<Result(const Request&)>;

    Latest(Measure measure, Result none) : measure_(std::move(measure)), latest_(none), none_(none) {
        // One worker for every measurement; without it the result stays at `none`.
        worker_ = Errand<bool>::Start([this] {
            Run();
            return true;
        });
    }
    // Waits for a running measurement, which its own bound ends.
    ~Latest() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (worker_) worker_->Wait();
    }
    Latest(const Latest&) = delete;
    Latest& operator=(const Latest&) = delete;

    // The latest finished result (`none` before the first); starts a new measurement of `request` unless one runs.
    Result Get(const Request& request) {
        bool start = false;
        Result latest = none_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!running_ && !pending_) {
                request_ = request;
                pending_ = true;
                start = true;
            }
            latest = latest_;
        }
        // Woken after the lock is let go, the worker finds it free instead of going back to sleep on it at once.
        if (start) wake_.notify_one();
        return latest;
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_) return;
            pending_ = false;
            running_ = true;
            const Request request = request_;
            lock.unlock();
            Result result = none_;
            try {
                result = measure_(request);
            } catch (...) {
                result = none_;
            }
            lock.lock();
            latest_ = result;
            running_ = false;
        }
    }

    Measure measure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool pending_ = false;
    bool running_ = false;
    Request request_{};
    Result latest_;
    const Result none_;
    std::shared_ptr<Errand<bool>> worker_;
};

}  // namespace tavro::net

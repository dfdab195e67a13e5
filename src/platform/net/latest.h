// A measurement that a window asks for every second and must never wait on: the window gets the latest finished
// result at once, and a new measurement starts on a worker thread whenever none is running.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace tavro::net {

template <typename Request, typename Result>
class Latest {
public:
    using Measure = std::function<Result(const Request&)>;

    Latest(Measure measure, Result none) : measure_(std::move(measure)), latest_(none), none_(none) {
        worker_ = std::thread([this] {
            // Nothing may leave a thread's entry; without the worker the result stays at `none`.
            try {
                Run();
            } catch (...) {
            }
        });
    }
    // Waits for a running measurement, which its own bound ends.
    ~Latest() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        worker_.join();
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

    // For measuring the measurer: how many have finished, and how long the last one took.
    std::uint64_t Finished() {
        std::lock_guard<std::mutex> lock(mutex_);
        return finished_;
    }
    std::int64_t LastDurationMs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastDurationMs_;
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
            const auto start = std::chrono::steady_clock::now();
            Result result = none_;
            try {
                result = measure_(request);
            } catch (...) {
                result = none_;
            }
            const auto took = std::chrono::steady_clock::now() - start;
            lock.lock();
            latest_ = result;
            lastDurationMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
            ++finished_;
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
    std::uint64_t finished_ = 0;
    std::int64_t lastDurationMs_ = 0;
    std::thread worker_;
};

}  // namespace tavro::net

// Name lookups with a bound. getaddrinfo has no timeout of its own, so a lookup runs on a thread of its own that is
// abandoned (left to finish by itself) when the caller's time is up. At most one such thread is in flight: while a
// name hangs, callers asking for the same name share its lookup, and callers asking for another give up at once,
// instead of leaving one more thread behind every second.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavro::net {

template <typename Result>
class OneInFlight {
public:
    // What `work` gives for `key`, or nothing when it has not finished by `deadline`, when it threw, or at once
    // while the lookup in flight is for another key.
    std::optional<Result> Run(const std::string& key, std::function<Result()> work,
                              std::chrono::steady_clock::time_point deadline) {
        std::shared_ptr<Flight> flight;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (inFlight_ && !inFlight_->Done()) {
                if (inFlight_->key != key) return std::nullopt;
                flight = inFlight_;
            } else {
                flight = std::make_shared<Flight>();
                flight->key = key;
                try {
                    std::thread([flight, work = std::move(work)] {
                        std::optional<Result> found;
                        // Nothing may leave a thread's entry: an exception here would end the whole program.
                        try {
                            found = work();
                        } catch (...) {
                            found.reset();
                        }
                        std::lock_guard<std::mutex> done(flight->mutex);
                        flight->result = std::move(found);
                        flight->done = true;
                        flight->doneSignal.notify_all();
                    }).detach();
                } catch (...) {
                    return std::nullopt;  // no thread to be had
                }
                ++started_;
                inFlight_ = flight;
            }
        }
        std::unique_lock<std::mutex> lock(flight->mutex);
        if (!flight->doneSignal.wait_until(lock, deadline, [&] { return flight->done; })) return std::nullopt;
        return flight->result;
    }

    // How many lookup threads have been started.
    std::uint64_t Started() const { return started_.load(); }

private:
    // Shared between the callers and the lookup's thread, which may outlive every caller's wait.
    struct Flight {
        std::string key;
        std::mutex mutex;
        std::condition_variable doneSignal;
        bool done = false;
        std::optional<Result> result;

        bool Done() {
            std::lock_guard<std::mutex> lock(mutex);
            return done;
        }
    };

    std::mutex mutex_;
    std::shared_ptr<Flight> inFlight_;
    std::atomic<std::uint64_t> started_{0};
};

}  // namespace tavro::net

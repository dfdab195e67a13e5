// Name lookups with a bound. getaddrinfo has no timeout of its own, so a lookup runs on a thread of its own that is
// abandoned (left to finish by itself) when the caller's time is up. At most one such thread is in flight per name:
// while a name hangs, callers asking for the same name share its lookup instead of leaving one more thread behind
// every second. Names do not wait for each other, so a name that hangs (the echo's, asked every second) never fails
// a lookup of another (the time page's). A few names at most are in flight at once; past that a new name gives up at
// once, which bounds the threads even when every name hangs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavro::net {

template <typename Result>
class OneInFlight {
public:
    static constexpr std::size_t kDefaultMaxNames = 4;

    explicit OneInFlight(std::size_t maxNames = kDefaultMaxNames) : state_(std::make_shared<State>()) {
        state_->maxNames = maxNames > 0 ? maxNames : 1;
    }

    // What `work` gives for `key`, or nothing when it has not finished by `deadline` or when it threw. A key already
    // in flight shares that lookup; a new key while the most keys are in flight gives nothing at once.
    std::optional<Result> Run(const std::string& key, std::function<Result()> work,
                              std::chrono::steady_clock::time_point deadline) {
        std::shared_ptr<Flight> flight;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            const auto found = state_->inFlight.find(key);
            if (found != state_->inFlight.end()) {
                flight = found->second;
            } else {
                if (state_->inFlight.size() >= state_->maxNames) return std::nullopt;
                flight = std::make_shared<Flight>();
                try {
                    // The thread holds the shared state, not this object: it may finish after this object is gone.
                    std::thread([state = state_, key, flight, work = std::move(work)] {
                        std::optional<Result> looked;
                        // Nothing may leave a thread's entry: an exception here would end the whole program.
                        try {
                            looked = work();
                        } catch (...) {
                            looked.reset();
                        }
                        // The name's slot is free before anyone hears of the result, so that a caller who has it
                        // can ask again at once.
                        {
                            std::lock_guard<std::mutex> slots(state->mutex);
                            const auto mine = state->inFlight.find(key);
                            if (mine != state->inFlight.end() && mine->second == flight) state->inFlight.erase(mine);
                        }
                        std::lock_guard<std::mutex> done(flight->mutex);
                        flight->result = std::move(looked);
                        flight->done = true;
                        flight->doneSignal.notify_all();
                    }).detach();
                } catch (...) {
                    return std::nullopt;  // no thread to be had
                }
                ++state_->started;
                // Under the lock still, so the thread cannot look for its slot before it is there.
                state_->inFlight.emplace(key, flight);
            }
        }
        std::unique_lock<std::mutex> lock(flight->mutex);
        if (!flight->doneSignal.wait_until(lock, deadline, [&] { return flight->done; })) return std::nullopt;
        return flight->result;
    }

    // How many lookup threads have been started.
    std::uint64_t Started() const { return state_->started.load(); }
    // How many keys have a lookup in flight now.
    std::size_t InFlight() const {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->inFlight.size();
    }

private:
    // Shared between the callers and the lookup's thread, which may outlive every caller's wait.
    struct Flight {
        std::mutex mutex;
        std::condition_variable doneSignal;
        bool done = false;
        std::optional<Result> result;
    };
    struct State {
        std::mutex mutex;
        std::map<std::string, std::shared_ptr<Flight>> inFlight;
        std::size_t maxNames = kDefaultMaxNames;
        std::atomic<std::uint64_t> started{0};
    };

    std::shared_ptr<State> state_;
};

}  // namespace tavro::net

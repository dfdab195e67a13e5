// Name lookups with a bound. getaddrinfo has no timeout of its own, so a lookup runs on a thread of its own that is
// abandoned (left to finish by itself) when the caller's time is up. At most one such thread is in flight per name:
// while a name hangs, callers asking for the same name share its lookup instead of leaving one more thread behind
// every second. Names do not wait for each other, so a name that hangs (the echo's, asked every second) never fails
// a lookup of another (the time page's). A few names at most are in flight at once; past that a new name gives up at
// once, which bounds the threads even when every name hangs.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/errand.h"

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
        std::shared_ptr<Errand<Result>> flight;
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            const auto found = state_->inFlight.find(key);
            if (found != state_->inFlight.end()) {
                flight = found->second.errand;
            } else {
                if (state_->inFlight.size() >= state_->maxNames) return std::nullopt;
                const std::uint64_t id = ++state_->started;
                // The name's slot is free before anyone hears of the result, so that a caller who has it can ask
                // again at once; whichever way the work ends. The work holds the shared state, not this object: it
                // may finish after this object is gone.
                flight = Errand<Result>::Start([state = state_, key, id, work = std::move(work)] {
                    struct FreeSlot {
                        State& state;
                        const std::string& key;
                        std::uint64_t id;
                        ~FreeSlot() {
                            std::lock_guard<std::mutex> slots(state.mutex);
                            const auto mine = state.inFlight.find(key);
                            if (mine != state.inFlight.end() && mine->second.id == id) state.inFlight.erase(mine);
                        }
                    } freeSlot{*state, key, id};
                    return work();
                });
                if (!flight) return std::nullopt;  // no thread to be had
                // Under the lock still, so the work cannot look for its slot before it is there.
                state_->inFlight.emplace(key, Slot{id, flight});
            }
        }
        if (!flight->WaitUntil(deadline)) return std::nullopt;
        return flight->Result();
    }

private:
    struct Slot {
        std::uint64_t id;  // which lookup of the name holds the slot
        std::shared_ptr<Errand<Result>> errand;
    };
    // Shared between the callers and the lookups, which may outlive every caller's wait.
    struct State {
        std::mutex mutex;
        std::map<std::string, Slot> inFlight;
        std::size_t maxNames = kDefaultMaxNames;
        std::uint64_t started = 0;
    };

    std::shared_ptr<State> state_;
};

}  // namespace tavro::net

// What the tests of name lookups and the echo share: a gate that holds lookups until the test opens it, a wait for a
// state another thread brings about, and IPv4 addresses as numbers.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/socket.h"

namespace test_lookups {

// Holds every lookup that waits on it until opened. The lookups' threads outlive the test's wait, so they share the
// gate's state rather than pointing into the test; the test's end opens it, so that none is left hanging.
class Gate {
public:
    ~Gate() { Open(); }
    void Open() {
        {
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }
    // Work that waits for the gate, then gives `value`.
    std::function<int()> Hold(int value) const {
        return [state = state_, value] {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->opened.wait(lock, [&] { return state->open; });
            return value;
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Counts the lookups that start. Shared with them, since they outlive the test's wait.
class Counter {
public:
    // `work`, counted as it starts.
    template <typename Work>
    std::function<int()> Counted(Work work) const {
        return [started = started_, work] {
            ++*started;
            return work();
        };
    }
    int Started() const { return *started_; }

private:
    std::shared_ptr<std::atomic<int>> started_ = std::make_shared<std::atomic<int>>(0);
};

// Waits for a state that another thread brings about, for at most 10 s.
template <typename Predicate>
bool WaitUntil(Predicate done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The IPv4 address `host` (in host order), port 0.
inline tavro::net::Address Ipv4(std::uint32_t host) {
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(host);
    tavro::net::Address a;
    std::memcpy(&a.storage, &in, sizeof in);
    a.length = sizeof in;
    return a;
}

inline std::uint32_t Ipv4Of(const tavro::net::Address& a) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(&a.storage)->sin_addr.s_addr);
}

}  // namespace test_lookups

// Waiting on the window's thread without freezing the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/win32/base/handle.h"

namespace tavro::win32::sys {

// Handles this thread's messages until `done` is signalled, the way a modal message box does. False when a WM_QUIT
// came first: it is posted again, so that the caller's own loop still sees it.
bool PumpUntil(HANDLE done);

// Runs `work` on a worker thread while this thread keeps handling its messages. Returns the work's result, or
// nothing when a WM_QUIT came first or the work threw: a loop that is ending must not wait for the work, which is
// left to finish by itself and whose result is dropped.
template <typename T>
std::optional<T> RunWhilePumping(std::function<T()> work) {
    struct Shared {
        std::optional<T> result;
        OwnedHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    };
    auto shared = std::make_shared<Shared>();
    if (!shared->done) return std::nullopt;
    try {
        std::thread([shared, work = std::move(work)] {
            // Nothing may leave a thread's entry: an exception here would end the whole program.
            try {
                shared->result = work();
            } catch (...) {
                shared->result.reset();
            }
            SetEvent(shared->done.get());
        }).detach();
    } catch (...) {
        return std::nullopt;  // no thread to be had
    }
    if (!PumpUntil(shared->done.get())) return std::nullopt;
    return std::move(shared->result);
}

}  // namespace tavro::win32::sys

// Waiting on the window's thread without freezing the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/net/errand.h"
#include "platform/win32/base/handle.h"

namespace tavro::win32::sys {

// Handles this thread's messages until `done` is signalled, the way a modal message box does. False when a WM_QUIT
// came first: it is posted again, so that the caller's own loop still sees it.
bool PumpUntil(HANDLE done);

// Runs `work` on a worker (net::Errand) while this thread keeps handling its messages. Returns the work's result, or
// nothing when a WM_QUIT came first or the work threw: a loop that is ending must not wait for the work, which is left
// to finish by itself and whose result is dropped.
template <typename T>
std::optional<T> RunWhilePumping(std::function<T()> work) {
    const auto done = std::make_shared<OwnedHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*done) return std::nullopt;
    const auto errand = net::Errand<T>::Start(std::move(work), [done] { SetEvent(done->get()); });
    if (!errand) return std::nullopt;  // no thread to be had
    if (!PumpUntil(done->get())) return std::nullopt;
    return errand->Take();
}

}  // namespace tavro::win32::sys

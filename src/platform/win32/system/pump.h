// Waiting on the window's thread without freezing the window.
#pragma once

#include <functional>
#include <memory>
#include <optional>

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
        std::function<T()> work;
        std::optional<T> result;
        OwnedHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

        static DWORD WINAPI Run(LPVOID parameter) {
            const std::unique_ptr<std::shared_ptr<Shared>> owner(static_cast<std::shared_ptr<Shared>*>(parameter));
            Shared& shared = **owner;
            // Nothing may leave a thread's entry: an exception here would end the whole program.
            try {
                shared.result = shared.work();
            } catch (...) {
                shared.result.reset();
            }
            SetEvent(shared.done.get());
            return 0;
        }
    };
    auto shared = std::make_shared<Shared>();
    if (!shared->done) return std::nullopt;
    shared->work = std::move(work);
    // A thread of Windows' own rather than a detached std::thread: MinGW's thread library, detaching a thread that
    // ends at once, now and then leaves the next thread it starts never running (seen under Wine, one start in some
    // hundreds on a busy machine), and this wait would then never end.
    auto* forThread = new std::shared_ptr<Shared>(shared);
    const OwnedHandle thread(CreateThread(nullptr, 0, &Shared::Run, forThread, 0, nullptr));
    if (!thread) {
        delete forThread;
        return std::nullopt;  // no thread to be had
    }
    if (!PumpUntil(shared->done.get())) return std::nullopt;
    return std::move(shared->result);
}

}  // namespace tavro::win32::sys

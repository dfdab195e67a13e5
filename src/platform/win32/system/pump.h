// Waiting on the window's thread without freezing the window.
#pragma once

#include <functional>

namespace tavro::win32::sys {

// Runs `work` on a worker thread and, meanwhile, keeps dispatching this thread's messages (timers, paints, input),
// the way a modal message box does. Returns when the work has ended. A WM_QUIT that arrives meanwhile is posted
// again afterwards, so the caller's own loop still sees it.
void RunWhilePumping(const std::function<void()>& work);

}  // namespace tavro::win32::sys

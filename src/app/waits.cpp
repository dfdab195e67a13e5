#include "app/waits.h"

namespace tavro {
namespace {

// Nested loops run on the window's thread; each thread with a window has its own watcher.
thread_local WaitWatcher* t_watcher = nullptr;

}  // namespace

WaitWatcher* WatchWaits(WaitWatcher* watcher) {
    WaitWatcher* before = t_watcher;
    t_watcher = watcher;
    return before;
}

void WaitReturned() {
    if (t_watcher) t_watcher->WaitReturned();
}

InputHold::InputHold() {
    if (t_watcher) t_watcher->HoldInput(true);
}

InputHold::~InputHold() {
    if (t_watcher) t_watcher->HoldInput(false);
}

}  // namespace tavro

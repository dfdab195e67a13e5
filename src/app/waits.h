// The one rule about waits. A handler that waits in a nested message loop (a message box, the open-file dialog, the
// tray menu, the page fetch, a system service's answer, a program starting) may find, once the loop returns, that
// the window went meanwhile; it must then go no further. Every nested loop of a platform reports its return here,
// and the event gate, which runs every handler, ends the handler right there: no port operation has to remember to
// ask, and no call after the wait runs.
#pragma once

#include <type_traits>

namespace tavro {

// Thrown out of a wait whose window went meanwhile; the gate that runs the handler catches it.
struct HandlerAbandoned {};

// Hears of every nested loop of its thread, and of the waits that hold the window's input back.
class WaitWatcher {
public:
    virtual ~WaitWatcher() = default;
    // A wait on something that holds no input back by itself (the page fetch, the clock's prompt) begins, or ends.
    virtual void HoldInput(bool hold) = 0;
    // A nested loop has returned. Throws HandlerAbandoned when the handler that waited in it must go no further.
    virtual void WaitReturned() = 0;
};

// The watcher of this thread's waits from now on (nullptr: none); returns the one before, to be put back.
WaitWatcher* WatchWaits(WaitWatcher* watcher);

// Reported by a platform's nested-loop primitive each time its loop has returned, once what the loop held is let
// go. May throw HandlerAbandoned.
void WaitReturned();

// Runs `loop`, a call that runs a nested message loop until it returns (a modal box, dialog or menu), and reports
// its return.
template <typename Loop>
decltype(auto) RunNestedLoop(Loop&& loop) {
    if constexpr (std::is_void_v<decltype(loop())>) {
        loop();
        WaitReturned();
    } else {
        decltype(auto) result = loop();
        WaitReturned();
        return result;
    }
}

// For as long as it lives the window takes no input, as under a modal box: for a wait on something that holds none
// back by itself.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

}  // namespace tavro

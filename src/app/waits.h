// The one rule about waits. A handler that waits in a nested message loop (a message box, the open-file dialog, the
// tray menu, the page fetch, a system service's answer, a program starting) may find, once the loop returns, that
// the window went meanwhile; it must then go no further. Every nested-loop primitive of a platform reports its
// return here, and the gate, watching every port call, stops a handler whose call waited while the window went:
// no port operation has to remember to ask.
#pragma once

#include <cstdint>
#include <type_traits>

namespace tavro {

// Thrown out of a port call that waited while the window went away; the gate catches it.
struct HandlerAbandoned {};

// Hears of every nested loop of its thread that returns.
class WaitWatcher {
public:
    virtual ~WaitWatcher() = default;
    virtual void WaitReturned() = 0;
};

// The watcher of this thread's waits from now on (nullptr: none); returns the one before, to be put back.
WaitWatcher* WatchWaits(WaitWatcher* watcher);

// Reported by a platform's nested-loop primitive each time its loop has returned. Throws nothing.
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

}  // namespace tavro

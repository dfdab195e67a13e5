// One handler at a time. Every event of the window reaches its handler through this gate, on every platform, so that
// a handler runs to its end as one unit even while it waits in a message box, a dialog, the page fetch or the system
// (the clock's password or consent prompt, a power action, a program starting), whose nested message loops would
// otherwise let any other event run in the middle of it:
//   - input (clicks, selections, menu choices) is refused while a handler runs, as under a modal box; a wait on
//     something that holds no input back by itself (the page fetch, the clock's prompt) holds the window's input;
//   - a close request and "退出" are held and carried out as soon as the outermost handler has returned;
//   - the tray icon brings what the handler waits on to the front instead of opening the menu, and so does another
//     start of the program for the same settings file, which otherwise brings the window itself forward;
//   - timer ticks pass, as they do under a modal box;
//   - when the window goes (the session ends), a handler waiting meanwhile is ended as its wait returns, so it
//     writes nothing more from a window that is being torn down.
#pragma once

#include <array>

#include "app/waits.h"
#include "core/ports.h"

namespace tavro {

// What the gate asks of the front end beyond the window's port.
class GateHost {
public:
    virtual ~GateHost() = default;
    // The user reached for the program (its tray icon) while a handler waits: show what it waits on, the message
    // box or dialog, or the window itself.
    virtual void BringWaitToFront() = 0;
    // The window, just shown, comes to the front of the desktop: restored if minimised, raised and activated.
    virtual void RaiseWindow() = 0;
    // The window takes no input for as long as `hold` is true, as under a modal box.
    virtual void HoldInput(bool hold) = 0;
};

class EventGate final : private WaitWatcher {
public:
    using Handler = void (*)(Context&);

    EventGate(Window& window, const Capabilities& capabilities, ScheduleState& state, GateHost& host);
    ~EventGate() override;
    EventGate(const EventGate&) = delete;
    EventGate& operator=(const EventGate&) = delete;

    // The created event, a click, a selection or a menu choice. Refused (false) while another handler runs and
    // once the window is gone.
    bool Input(Handler handler);
    // A tick of one of the three timers. Runs also in the middle of another handler's wait; a tick that comes
    // while the same timer's previous tick is still running is dropped.
    void Tick(Ctl timer, Handler handler);
    // The window's close request and the menu's "退出": carried out at once when no handler runs, otherwise as soon
    // as the outermost one has returned.
    void CloseRequest();
    void ExitRequest();
    // The tray icon's event.
    void TrayActivated();
    // Another start of the program for the same settings file, which ends at once: the user reached for the program
    // and is shown this copy's window ("选项"), raised, or what a handler waits on.
    void ShowRequested();
    // The session is ending: the window goes now, and a handler waiting meanwhile goes no further than its wait.
    void SessionEnding();

private:
    void Run(Handler handler);
    // Runs `handler` now when no other handler runs, else sets `held` for CarryOutHeldEnds.
    void RunOrHold(Handler handler, bool& held);
    void CarryOutHeldEnds();
    // The user reached for the program: what a handler waits on comes to the front, or else `handler` runs (true).
    bool ReachedFor(Handler handler);
    bool Gone() const { return window_.Destroyed(); }

    void HoldInput(bool hold) override;
    void WaitReturned() override;

    Window& window_;
    const Capabilities capabilities_;
    ScheduleState& state_;
    GateHost& host_;
    WaitWatcher* watcherBefore_ = nullptr;

    int depth_ = 0;
    bool closeHeld_ = false;
    bool exitHeld_ = false;
    std::array<bool, kTimerCount> ticking_{};
};

}  // namespace tavro

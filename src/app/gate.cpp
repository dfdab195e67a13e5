#include "app/gate.h"

#include "app/lifecycle.h"

namespace tavro {
namespace {

// A close request that goes on destroys the window, as the platform's own handling would.
void CloseNow(Context& ctx) {
    if (HandleCloseRequest(ctx)) ctx.window.Destroy();
}

// Sets a flag for as long as it lives, whichever way the scope is left.
class Raised {
public:
    explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
    ~Raised() { flag_ = false; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
};

}  // namespace

EventGate::EventGate(Window& window, const Capabilities& capabilities, ScheduleState& state, GateHost& host)
    : window_(window), capabilities_(capabilities), state_(state), host_(host), watcherBefore_(WatchWaits(this)) {}

EventGate::~EventGate() {
    WatchWaits(watcherBefore_);
}

// Every wait of a handler passes here as it returns: a window that went meanwhile ends the handler, whatever it
// waited on.
void EventGate::WaitReturned() {
    if (depth_ > 0 && Gone()) throw HandlerAbandoned{};
}

void EventGate::HoldInput(bool hold) {
    // A window that went has nothing left to give input back to.
    if (hold || !Gone()) host_.HoldInput(hold);
}

void EventGate::Run(Handler handler) {
    Context ctx(capabilities_, window_, state_);
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    try {
        handler(ctx);
    } catch (const HandlerAbandoned&) {
        // The window went while the handler waited; what the handler had done so far stands.
    }
}

void EventGate::CarryOutHeldEnds() {
    while (depth_ == 0 && !Gone() && (exitHeld_ || closeHeld_)) {
        if (exitHeld_) {
            // "退出" ends the program whatever a close request held beside it would have done.
            exitHeld_ = closeHeld_ = false;
            Run(&ExitProgram);
        } else {
            closeHeld_ = false;
            Run(&CloseNow);
        }
    }
}

bool EventGate::Input(Handler handler) {
    if (Gone() || depth_ > 0) return false;
    Run(handler);
    CarryOutHeldEnds();
    return true;
}

void EventGate::Tick(Ctl timer, Handler handler) {
    const std::size_t i = TimerIndex(timer);
    if (Gone() || i == kTimerCount || ticking_[i]) return;
    {
        Raised running(ticking_[i]);
        Run(handler);
    }
    CarryOutHeldEnds();
}

void EventGate::RunOrHold(Handler handler, bool& held) {
    if (Gone()) return;
    if (depth_ > 0) {
        held = true;
        return;
    }
    Run(handler);
    CarryOutHeldEnds();
}

void EventGate::CloseRequest() {
    RunOrHold(&CloseNow, closeHeld_);
}

void EventGate::ExitRequest() {
    RunOrHold(&ExitProgram, exitHeld_);
}

bool EventGate::ReachedFor(Handler handler) {
    if (Gone()) return false;
    if (depth_ > 0) {
        host_.BringWaitToFront();
        return false;
    }
    Run(handler);
    return true;
}

void EventGate::TrayActivated() {
    if (ReachedFor(&ShowTrayMenu)) CarryOutHeldEnds();
}

void EventGate::ShowRequested() {
    if (!ReachedFor(&ShowMainWindow)) return;
    if (!Gone()) host_.RaiseWindow();
    CarryOutHeldEnds();
}

void EventGate::SessionEnding() {
    if (Gone()) return;
    exitHeld_ = closeHeld_ = false;
    // A handler waiting now finds the window gone when its wait returns, and goes no further.
    window_.Destroy();
}

}  // namespace tavro

#include "app/gate.h"

#include <optional>

#include "app/forwarding.h"
#include "app/lifecycle.h"

namespace tavro {
namespace {

std::size_t TimerIndex(Ctl timer) {
    switch (timer) {
        case Ctl::ScheduleTimer:
            return 0;
        case Ctl::ReminderTimer:
            return 1;
        default:
            return 2;
    }
}

// A close request that goes on destroys the window, as the platform's own handling would.
void CloseNow(Context& ctx) {
    if (HandleCloseRequest(ctx)) ctx.runtime.DestroyMainWindow(Ctl::MainWindow);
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

// The window takes no input for as long as it lives, unless the window went meanwhile.
class EventGate::InputHold {
public:
    explicit InputHold(EventGate& gate) : gate_(gate) { gate_.host_.HoldInput(true); }
    ~InputHold() {
        if (!gate_.gone_) gate_.host_.HoldInput(false);
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

private:
    EventGate& gate_;
};

// Every call the handlers make through the gated ports is watched: a call during which a nested loop returned
// (the platform reports each one) and the window went goes no further, and its handler with it.
class EventGate::Watched {
public:
    explicit Watched(EventGate& gate) : gate_(gate) {}

protected:
    std::uint64_t Started() const { return gate_.waitsReturned_; }
    void Ended(std::uint64_t started) const {
        if (gate_.gone_ && gate_.waitsReturned_ != started) throw HandlerAbandoned{};
    }
    // Runs `call` with the window's input held back: for what waits on something that holds none back by itself.
    template <typename Call>
    auto Held(Call&& call) {
        InputHold hold(gate_);
        return call();
    }

    EventGate& gate_;
};

// The runtime as handlers see it. Setting the clock may wait at a password or consent prompt for as long as the
// user takes, and a program may be waited for: both hold the window's input back meanwhile, as the page fetch does.
class EventGate::GatedRuntime final : public ForwardingRuntime, private Watched {
public:
    GatedRuntime(EventGate& gate, Runtime& real) : ForwardingRuntime(real), Watched(gate) {}

    bool SetSystemClock(const DateTime& t) override {
        return Held([&] { return ForwardingRuntime::SetSystemClock(t); });
    }
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override {
        // Only a program waited for holds the window up.
        if (!wait) return ForwardingRuntime::RunProgram(commandLine, wait, showMode);
        return Held([&] { return ForwardingRuntime::RunProgram(commandLine, wait, showMode); });
    }
    void DestroyMainWindow(Ctl window) override {
        gate_.gone_ = true;
        ForwardingRuntime::DestroyMainWindow(window);
    }

private:
    std::uint64_t CallStarts() override { return Started(); }
    void CallEnded(std::uint64_t started) override { Ended(started); }
};

// The system as handlers see it: the page fetch holds the window's input back while it waits.
class EventGate::GatedSystem final : public ForwardingSystem, private Watched {
public:
    GatedSystem(EventGate& gate, System& real) : ForwardingSystem(real), Watched(gate) {}

    std::optional<HttpResponse> HttpGet(const std::string& url) override {
        return Held([&] { return ForwardingSystem::HttpGet(url); });
    }

private:
    std::uint64_t CallStarts() override { return Started(); }
    void CallEnded(std::uint64_t started) override { Ended(started); }
};

EventGate::EventGate(Window& window, SettingsStore& settings, Runtime& runtime, System& system, ScheduleState& state,
                     GateHost& host)
    : window_(window),
      settings_(settings),
      runtime_(runtime),
      state_(state),
      host_(host),
      gatedRuntime_(std::make_unique<GatedRuntime>(*this, runtime)),
      gatedSystem_(std::make_unique<GatedSystem>(*this, system)),
      watcherBefore_(WatchWaits(this)) {}

EventGate::~EventGate() {
    WatchWaits(watcherBefore_);
}

void EventGate::WaitReturned() {
    ++waitsReturned_;
}

void EventGate::Run(Handler handler) {
    Context ctx{window_, settings_, *gatedRuntime_, *gatedSystem_, state_};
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
    while (depth_ == 0 && !gone_ && (exitHeld_ || closeHeld_)) {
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
    if (gone_ || depth_ > 0) return false;
    Run(handler);
    CarryOutHeldEnds();
    return true;
}

void EventGate::Tick(Ctl timer, Handler handler) {
    bool& ticking = ticking_[TimerIndex(timer)];
    if (gone_ || ticking) return;
    {
        Raised running(ticking);
        Run(handler);
    }
    CarryOutHeldEnds();
}

void EventGate::RunOrHold(Handler handler, bool& held) {
    if (gone_) return;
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

void EventGate::TrayActivated() {
    if (gone_) return;
    if (depth_ > 0) {
        host_.BringWaitToFront();
        return;
    }
    Run(&ShowTrayMenu);
    CarryOutHeldEnds();
}

void EventGate::ShowRequested() {
    if (gone_) return;
    if (depth_ > 0) {
        host_.BringWaitToFront();
        return;
    }
    Run(&ShowMainWindow);
    if (!gone_) host_.RaiseWindow();
    CarryOutHeldEnds();
}

void EventGate::SessionEnding() {
    if (gone_) return;
    // Set first: a handler waiting now finds it when its wait returns, and goes no further.
    gone_ = true;
    exitHeld_ = closeHeld_ = false;
    runtime_.DestroyMainWindow(Ctl::MainWindow);
}

}  // namespace tavro

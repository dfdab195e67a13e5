#include "app/gate.h"

#include <optional>

#include "app/lifecycle.h"

namespace tavro {
namespace {

std::size_t TimerIndex(Ctl timer) {
    switch (timer) {
        case Ctl::时钟定时:
            return 0;
        case Ctl::时钟提示:
            return 1;
        default:
            return 2;
    }
}

// A close request that goes on destroys the window, as the platform's own handling would.
void CloseNow(Context& ctx) {
    if (HandleCloseRequest(ctx)) ctx.runtime.DestroyMainWindow(Ctl::主窗口);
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

// The runtime as handlers see it: every operation that waits in a nested message loop checks, once it returns,
// that the window is still there to go on with. Setting the clock may wait at a password or consent prompt for as
// long as the user takes, and holds the window's input back meanwhile, as the page fetch does.
class EventGate::GatedRuntime final : public Runtime {
public:
    GatedRuntime(EventGate& gate, Runtime& real) : gate_(gate), real_(real) {}

    std::string ProgramDirectory() override { return real_.ProgramDirectory(); }
    std::vector<std::string> ReadIniValues(const std::string& file, const std::string& section,
                                           const std::vector<std::string>& keys) override {
        return real_.ReadIniValues(file, section, keys);
    }
    bool WriteIniValues(const std::string& file, const std::string& section,
                        const std::vector<IniEntry>& entries) override {
        return real_.WriteIniValues(file, section, entries);
    }
    void RemoveInterruptedWrites(const std::string& file) override { real_.RemoveInterruptedWrites(file); }
    bool FileExists(const std::string& path) override { return real_.FileExists(path); }
    DateTime Now() override { return real_.Now(); }
    std::int64_t MonotonicMs() override { return real_.MonotonicMs(); }
    bool SetSystemClock(const DateTime& t) override {
        bool set = false;
        {
            InputHold hold(gate_);
            set = real_.SetSystemClock(t);
        }
        gate_.AfterWait();
        return set;
    }
    void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) override {
        real_.ShowMessage(text, style, title);
        gate_.AfterWait();
    }
    void ProcessPendingEvents() override {
        real_.ProcessPendingEvents();
        gate_.AfterWait();
    }
    bool WriteRegistryValue(RegistryRoot root, const std::string& path, const std::string& text) override {
        return real_.WriteRegistryValue(root, path, text);
    }
    bool DeleteRegistryValue(RegistryRoot root, const std::string& path) override {
        return real_.DeleteRegistryValue(root, path);
    }
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override {
        bool ran = false;
        {
            // Only a program waited for holds the window up.
            std::optional<InputHold> hold;
            if (wait) hold.emplace(gate_);
            ran = real_.RunProgram(commandLine, wait, showMode);
        }
        gate_.AfterWait();
        return ran;
    }
    bool DeleteFile(const std::string& path) override { return real_.DeleteFile(path); }
    bool PlayMusic(int count, const std::string& file) override {
        const bool playing = real_.PlayMusic(count, file);
        gate_.AfterWait();
        return playing;
    }
    bool ShowOpenDialog(Ctl dialog) override {
        const bool chosen = real_.ShowOpenDialog(dialog);
        gate_.AfterWait();
        return chosen;
    }
    void PopupMenu(Ctl window, Ctl menu) override {
        real_.PopupMenu(window, menu);
        gate_.AfterWait();
    }
    void DestroyMainWindow(Ctl window) override {
        gate_.gone_ = true;
        real_.DestroyMainWindow(window);
    }
    std::uintptr_t MainWindowHandle(Ctl window) override { return real_.MainWindowHandle(window); }
    bool TrayIconShown() override { return real_.TrayIconShown(); }
    void MinimiseMainWindow(Ctl window) override { real_.MinimiseMainWindow(window); }

private:
    EventGate& gate_;
    Runtime& real_;
};

// The system as handlers see it: the page fetch holds the window's input back while it waits, and it and the power
// and display actions, which wait on the system's services, check afterwards that the window is still there.
class EventGate::GatedSystem final : public System {
public:
    GatedSystem(EventGate& gate, System& real) : gate_(gate), real_(real) {}

    bool ShutdownSystem(ShutdownMode mode, bool force) override {
        const bool done = real_.ShutdownSystem(mode, force);
        gate_.AfterWait();
        return done;
    }
    bool DisplayOff(Ctl window) override {
        const bool off = real_.DisplayOff(window);
        gate_.AfterWait();
        return off;
    }
    bool MonitorOff(std::uintptr_t nativeWindow) override {
        const bool off = real_.MonitorOff(nativeWindow);
        gate_.AfterWait();
        return off;
    }
    bool KillProcessByName(const std::string& name) override { return real_.KillProcessByName(name); }
    std::optional<HttpResponse> HttpGet(const std::string& url) override {
        std::optional<HttpResponse> page;
        {
            InputHold hold(gate_);
            page = real_.HttpGet(url);
        }
        gate_.AfterWait();
        return page;
    }
    std::int64_t Ping(const std::string& host, int timeoutMs) override { return real_.Ping(host, timeoutMs); }
    std::int64_t CpuUsage() override { return real_.CpuUsage(); }
    std::string ComputerName() override { return real_.ComputerName(); }
    std::string ProcessorName(int which) override { return real_.ProcessorName(which); }
    std::int64_t MemorySizeMB(int which) override { return real_.MemorySizeMB(which); }
    std::string LocalIpAddress() override { return real_.LocalIpAddress(); }
    bool ShowTrayBalloon(Ctl trayIcon, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override {
        return real_.ShowTrayBalloon(trayIcon, title, text, icon, timeoutSeconds);
    }

private:
    EventGate& gate_;
    System& real_;
};

EventGate::EventGate(Window& window, Runtime& runtime, System& system, ScheduleState& state, GateHost& host)
    : window_(window),
      runtime_(runtime),
      state_(state),
      host_(host),
      gatedRuntime_(std::make_unique<GatedRuntime>(*this, runtime)),
      gatedSystem_(std::make_unique<GatedSystem>(*this, system)) {}

EventGate::~EventGate() = default;

void EventGate::Run(Handler handler) {
    Context ctx{window_, *gatedRuntime_, *gatedSystem_, state_};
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

void EventGate::AfterWait() {
    if (gone_) throw HandlerAbandoned{};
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

void EventGate::SessionEnding() {
    if (gone_) return;
    // Set first: a handler waiting now finds it when its wait returns, and goes no further.
    gone_ = true;
    exitHeld_ = closeHeld_ = false;
    runtime_.DestroyMainWindow(Ctl::主窗口);
}

}  // namespace tavro

// Ports that pass every call on to another port: a decorator derives from one and overrides only what it changes,
// so that an operation added to a port reaches the inner one without anyone forwarding it by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "core/ports.h"

namespace tavro {

// Every forwarded call goes through Pass, so that a decorator that must look at every call (the gate's) does it in
// one place.
class CallWatch {
public:
    virtual ~CallWatch() = default;

protected:
    // Before each call; what it returns comes back to CallEnded once the call has returned.
    virtual std::uint64_t CallStarts() { return 0; }
    virtual void CallEnded(std::uint64_t /*started*/) {}

    template <typename Call>
    decltype(auto) Pass(Call&& call) {
        const std::uint64_t started = CallStarts();
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            CallEnded(started);
        } else {
            decltype(auto) result = call();
            CallEnded(started);
            return result;
        }
    }
};

class ForwardingRuntime : public Runtime, protected CallWatch {
public:
    explicit ForwardingRuntime(Runtime& inner) : inner_(inner) {}

    DateTime Now() override {
        return Pass([&] { return inner_.Now(); });
    }
    std::int64_t MonotonicMs() override {
        return Pass([&] { return inner_.MonotonicMs(); });
    }
    bool SetSystemClock(const DateTime& t) override {
        return Pass([&] { return inner_.SetSystemClock(t); });
    }
    void ShowMessage(const std::string& text, MessageStyle style, const std::string& title) override {
        Pass([&] { return inner_.ShowMessage(text, style, title); });
    }
    void ProcessPendingEvents() override {
        Pass([&] { return inner_.ProcessPendingEvents(); });
    }
    bool SetStartWithSession(bool on) override {
        return Pass([&] { return inner_.SetStartWithSession(on); });
    }
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override {
        return Pass([&] { return inner_.RunProgram(commandLine, wait, showMode); });
    }
    bool DeleteFile(const std::string& path) override {
        return Pass([&] { return inner_.DeleteFile(path); });
    }
    bool PlayMusic(int count, const std::string& file) override {
        return Pass([&] { return inner_.PlayMusic(count, file); });
    }
    bool ShowOpenDialog(Ctl dialog) override {
        return Pass([&] { return inner_.ShowOpenDialog(dialog); });
    }
    void PopupMenu(Ctl window, Ctl menu) override {
        Pass([&] { return inner_.PopupMenu(window, menu); });
    }
    void DestroyMainWindow(Ctl window) override {
        Pass([&] { return inner_.DestroyMainWindow(window); });
    }
    bool TrayIconShown() override {
        return Pass([&] { return inner_.TrayIconShown(); });
    }
    void MinimiseMainWindow(Ctl window) override {
        Pass([&] { return inner_.MinimiseMainWindow(window); });
    }

protected:
    Runtime& inner_;
};

class ForwardingSystem : public System, protected CallWatch {
public:
    explicit ForwardingSystem(System& inner) : inner_(inner) {}

    bool ShutdownSystem(ShutdownMode mode, bool force) override {
        return Pass([&] { return inner_.ShutdownSystem(mode, force); });
    }
    bool DisplayOff() override {
        return Pass([&] { return inner_.DisplayOff(); });
    }
    bool MonitorOff() override {
        return Pass([&] { return inner_.MonitorOff(); });
    }
    bool KillProcessByName(const std::string& name) override {
        return Pass([&] { return inner_.KillProcessByName(name); });
    }
    std::optional<HttpResponse> HttpGet(const std::string& url) override {
        return Pass([&] { return inner_.HttpGet(url); });
    }
    std::int64_t Ping(const std::string& host, int timeoutMs) override {
        return Pass([&] { return inner_.Ping(host, timeoutMs); });
    }
    std::int64_t CpuUsage() override {
        return Pass([&] { return inner_.CpuUsage(); });
    }
    std::string ComputerName() override {
        return Pass([&] { return inner_.ComputerName(); });
    }
    std::string ProcessorName() override {
        return Pass([&] { return inner_.ProcessorName(); });
    }
    std::int64_t MemorySizeMB() override {
        return Pass([&] { return inner_.MemorySizeMB(); });
    }
    std::string LocalIpAddress() override {
        return Pass([&] { return inner_.LocalIpAddress(); });
    }
    bool ShowTrayBalloon(Ctl trayIcon, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override {
        return Pass([&] { return inner_.ShowTrayBalloon(trayIcon, title, text, icon, timeoutSeconds); });
    }

protected:
    System& inner_;
};

// The runtime operations that act on the computer itself. A program leaves them empty and gets its platform's own
// and the local clock; a test build puts recorders and a settable clock in their place.
struct RuntimeActions {
    std::function<DateTime()> now;
    std::function<bool(const DateTime&)> setClock;
    std::function<bool(const std::string& commandLine, bool wait, int showMode)> runProgram;
    std::function<bool(const std::string& path)> deleteFile;
    std::function<bool(int count, const std::string& file)> playMusic;
};

// A runtime whose operations on the computer are the given actions, where given.
class ActingRuntime final : public ForwardingRuntime {
public:
    ActingRuntime(Runtime& inner, RuntimeActions actions) : ForwardingRuntime(inner), actions_(std::move(actions)) {}

    DateTime Now() override { return actions_.now ? actions_.now() : inner_.Now(); }
    bool SetSystemClock(const DateTime& t) override {
        return actions_.setClock ? actions_.setClock(t) : inner_.SetSystemClock(t);
    }
    bool RunProgram(const std::string& commandLine, bool wait, int showMode) override {
        return actions_.runProgram ? actions_.runProgram(commandLine, wait, showMode)
                                   : inner_.RunProgram(commandLine, wait, showMode);
    }
    bool DeleteFile(const std::string& path) override {
        return actions_.deleteFile ? actions_.deleteFile(path) : inner_.DeleteFile(path);
    }
    bool PlayMusic(int count, const std::string& file) override {
        return actions_.playMusic ? actions_.playMusic(count, file) : inner_.PlayMusic(count, file);
    }

private:
    RuntimeActions actions_;
};

}  // namespace tavro

// Runs the real main window on a thread of its own, with a recording computer and a settable clock, and drives it
// from the test's thread by posting messages, the way the user's clicks and the timers reach it.
#pragma once

#include <windows.h>
#undef DeleteFile

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/ports.h"
#include "machine_io.h"
#include "platform/win32/app/main_window.h"
#include "platform/win32/system/autostart.h"
#include "platform/win32/system/tray.h"
#include "settings/settings_file.h"

namespace tavro::test {

// The computer as far as the window reaches it (power, programs and files, the network, its facts), answering with
// fixed facts and recording every action; and the tray icon's balloons.
class RecordingComputer : public Power, public ProgramsAndFiles, public Network, public ComputerFacts {
public:
    struct Balloon {
        std::string title, text;
    };

    bool Shutdown(ShutdownMode mode) override;
    bool DisplayOff() override;
    bool EndProcesses(const std::string& name) override;
    bool Run(const std::string& commandLine) override;
    bool RemoveFile(const std::string& path) override;
    bool PlayMusic(const std::string& file) override;
    void StopMusic() override {}
    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    std::int64_t EchoMs(const std::string& host) override {
        OnLoopback(host);
        return 12;
    }
    std::int64_t CpuUsage() override { return 37; }
    // The facts the window reads once as it starts: set them before it does.
    struct Facts {
        std::string computerName = "TESTPC";
        std::string processorName = "Test CPU 3.0GHz";
        std::int64_t memoryMB = 2048;
        std::string ipAddress = "127.0.0.1";
    };
    Facts facts;
    std::string ComputerName() override { return facts.computerName; }
    std::string ProcessorName() override { return facts.processorName; }
    std::int64_t MemorySizeMB() override { return facts.memoryMB; }
    std::string LocalIpAddress() override { return facts.ipAddress; }
    void RecordBalloon(const std::string& title, const std::string& text);

    // Every action taken, in order, as "name(arguments)".
    std::vector<std::string> Actions();
    std::vector<Balloon> Balloons();
    void Record(std::string action);
    // Whether the host (with or without a port) is the loopback; counts it when not. The window under test must
    // ask for no other, a first start included: its default hosts are the loopback in the test build.
    bool OnLoopback(const std::string& host);
    int OutsideHostsAsked() const { return outside_; }

private:
    std::atomic<int> outside_{0};
    std::mutex mutex_;
    std::vector<std::string> actions_;
    std::vector<Balloon> balloons_;
};

// The test's clock: the window reads it as Now.
class TestClock {
public:
    explicit TestClock(DateTime t) : now_(t) {}
    DateTime Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    void Set(DateTime t) {
        std::lock_guard<std::mutex> lock(mutex_);
        now_ = t;
    }

private:
    std::mutex mutex_;
    DateTime now_;
};

// How setting the window's clock goes: recorded and refused, or recorded and then made for real. Real calls are for
// test programs run with the right to change the host's clock dropped, where Wine accepts only a time within half a
// second of now and never changes the host's clock.
enum class ClockCalls { Recorded, Real };

// Whether the taskbar takes the tray icon: as Windows answers, or each add refused (as where the taskbar is missing
// or refuses it) until the test says otherwise.
enum class TrayAdds { Real, Refused };

class RunningApp {
public:
    RunningApp(RecordingComputer& computer, TestClock& clock, ClockCalls clockCalls = ClockCalls::Recorded,
               TrayAdds trayAdds = TrayAdds::Real);
    // Ends the program through "退出" if it still runs; fails the test if the window's controls were used after it
    // was destroyed or the program asked for a host beyond the loopback.
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool Started() const { return hwnd_ != nullptr; }
    HWND Handle() const { return hwnd_; }
    HWND Control(Ctl c) const { return controls_[static_cast<std::size_t>(c)]; }

    // Runs `f` on the window's thread and waits for it: the same point in the event loop as any handler.
    void Call(const std::function<void(win32::MainWindow&)>& f);
    // Queues `f` behind everything posted so far and returns at once.
    void PostCall(std::function<void(win32::MainWindow&)> f);

    std::string Text(Ctl c);
    std::int64_t Get(Ctl c, Prop p);
    void Set(Ctl c, Prop p, const Value& v);

    // The user's actions and the timers, as messages.
    void Click(Ctl c);
    void Select(Ctl combo, int index);  // as the user picks an item from the list
    void Tick(Ctl timer);               // a running timer's tick, now
    void Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
    void Menu(Ctl item);

    bool Ended() const { return ended_; }
    bool WaitEnded(int timeoutMs = 5000);

    // Whether the next adds of the tray icon are refused (TrayAdds::Refused) or answered as Windows answers.
    void RefuseTrayAdds(bool refuse) { trayAddsRefused_ = refuse; }
    // Every add of the tray icon so far.
    int TrayAddsTried() const { return trayAddsTried_; }

    // Reads and writes of controls after the window was destroyed: the program must never make one. Every test
    // fails on its own when one happens (see the destructor).
    int DestroyedControlUses() const { return destroyedControlUses_; }

private:
    // The clock the window reads: the test's, with every setting recorded.
    class ClockOfTest final : public Clock {
    public:
        ClockOfTest(RunningApp& app, ClockCalls calls) : app_(app), calls_(calls) {}
        DateTime Now() override { return app_.clock_.Get(); }
        std::int64_t MonotonicMs() override { return SteadyClockMs(); }
        bool Set(const DateTime& t) override;

    private:
        RunningApp& app_;
        ClockCalls calls_;
    };
    // The taskbar's notification area, with its adds refused while the test says so and its balloons recorded.
    class TrayOfTest final : public win32::NotificationArea {
    public:
        explicit TrayOfTest(RunningApp& app) : app_(app) {}
        bool AddIcon(HWND window, HICON icon, const std::string& tip) override;
        void RemoveIcon(HWND window) override { real_.RemoveIcon(window); }
        bool ShowBalloon(HWND, const std::string& title, const std::string& text) override;

    private:
        RunningApp& app_;
        win32::ShellNotificationArea real_;
    };

    RecordingComputer& computer_;
    TestClock& clock_;
    ClockOfTest clockPort_;
    SettingsFile settings_;
    win32::RegistryAutostart autostart_;
    TrayOfTest tray_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool created_ = false;
    std::atomic<bool> ended_{false};
    std::atomic<int> destroyedControlUses_{0};
    std::atomic<bool> trayAddsRefused_{false};
    std::atomic<int> trayAddsTried_{0};
    HWND hwnd_ = nullptr;
    std::vector<HWND> controls_;
    win32::MainWindow* window_ = nullptr;
};

// Polls `condition` every 10 ms until it holds or `timeoutMs` has passed; true when it held.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// A visible dialog of this process with the given window class and title, or nullptr after `timeoutMs`.
HWND WaitForWindow(const wchar_t* windowClass, const std::string& title, int timeoutMs = 5000);
// A message box's text (its static control 0xFFFF).
std::string MessageBoxText(HWND box);
// Closes a message box through its OK button, and waits until it is gone.
bool PressOk(HWND box);

// The folder of the test program and its settings file; removes the settings file and the autostart value, so
// that each test starts as on a fresh machine.
std::string TestDirectory();
std::string SettingsPath();
void ResetMachineState();

// Skips the test when there is no X display for Wine to show windows on.
bool HaveDisplay();

DateTime At(int year, int month, int day, int hour, int minute, int second);

}  // namespace tavro::test

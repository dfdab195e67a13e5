// Runs the real window of the Linux program on the test program's main thread, where Qt wants it, while the tests
// run on a thread of their own and drive it the way the user, the timers and the desktop do: calls queued to the
// window's thread, which reach it also while a handler waits in a message box.
//
// The test program runs under tests/qt/run-with-mocks.py: its own Xvfb, and private session and system buses with
// logind, timedated, a notification daemon, a screen saver and a tray host mocked on them.
#pragma once

#include <QDBusMessage>
#include <QMenu>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"
#include "platform/qt/app/main_window.h"
#include "platform/qt/system/autostart.h"
#include "platform/qt/system/clock.h"
#include "platform/qt/system/facts.h"
#include "platform/qt/system/network.h"
#include "platform/qt/system/power.h"
#include "platform/qt/system/programs.h"
#include "settings/settings_file.h"

namespace tavro::qttest {

// Runs `f` on the window's thread and waits for it.
void Call(const std::function<void()>& f);
// Queues `f` behind everything queued so far and returns at once.
void PostCall(std::function<void()> f);
// Checks `condition` on the window's thread every 10 ms until it holds or `timeoutMs` has passed.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);
// Waits until everything queued to the window's thread so far has been handled.
void Drain();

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

DateTime At(int year, int month, int day, int hour, int minute, int second);

// The real Linux network and the facts of the fixture /proc, with every outside host held to the loopback: a page or
// an echo for anywhere else is refused and counted.
class LoopbackComputer final : public Network, public ComputerFacts {
public:
    std::optional<HttpResponse> FetchPage(const std::string& url) override;
    std::int64_t EchoMs(const std::string& host) override;
    int OutsideHostsAsked() const { return outside_; }

    // Facts in place of the fixture's, for the window to read as it starts: set them before it does.
    struct Facts {
        std::string computerName, processorName, ipAddress;
        std::int64_t memoryMB = 0;
    };
    std::optional<Facts> facts;
    std::string ComputerName() override { return facts ? facts->computerName : fixture_.ComputerName(); }
    std::string ProcessorName() override { return facts ? facts->processorName : fixture_.ProcessorName(); }
    std::int64_t MemorySizeMB() override { return facts ? facts->memoryMB : fixture_.MemorySizeMB(); }
    std::string LocalIpAddress() override { return facts ? facts->ipAddress : fixture_.LocalIpAddress(); }
    std::int64_t CpuUsage() override { return fixture_.CpuUsage(); }

private:
    qt::LinuxNetwork network_{net::SystemResolver()};
    qt::LinuxFacts fixture_{TAVRO_QT_FIXTURES "/proc"};
    std::atomic<int> outside_{0};
};

// A running timer's tick at once, through the gate as its own ticks go, on the window's thread: the test program's
// way in beside the window's own timers.
void TickNow(qt::MainWindow& window, Ctl timer);

class RunningApp {
public:
    RunningApp(LoopbackComputer& computer, TestClock& clock);
    // Ends the program through "退出" if it still runs; fails the test if the program asked for a host beyond the
    // loopback.
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Only on the window's thread, inside Call.
    qt::MainWindow& Window() { return *window_; }

    std::string Text(Ctl c);
    std::int64_t Get(Ctl c, Prop p);
    void Set(Ctl c, Prop p, const Value& v);

    // The user's actions and the timers, queued to the window's thread.
    void Click(Ctl c);
    void Select(Ctl combo, int index);  // as the user picks an item from the list
    void Tick(Ctl timer);
    void Close();  // the desktop's close request
    void Menu(Ctl item);

    bool Ended() const { return ended_; }
    bool WaitEnded(int timeoutMs = 5000);
    int DestroyedControlUses() const { return destroyedControlUses_; }

private:
    // The clock the window reads: the test's; set through the real (mocked) timedated.
    class ClockOfTest final : public Clock {
    public:
        explicit ClockOfTest(TestClock& clock) : clock_(clock) {}
        DateTime Now() override { return clock_.Get(); }
        std::int64_t MonotonicMs() override { return real_.MonotonicMs(); }
        bool Set(const DateTime& t) override { return real_.Set(t); }

    private:
        TestClock& clock_;
        qt::TimedatedClock real_;
    };

    LoopbackComputer& computer_;
    ClockOfTest clock_;
    SettingsFile settings_;
    qt::LinuxPower power_;
    std::unique_ptr<qt::LinuxPrograms> programs_;  // made and ended on the window's thread, as the program's are
    qt::XdgAutostart autostart_;
    qt::MainWindow* window_ = nullptr;
    std::atomic<bool> ended_{false};
    std::atomic<int> destroyedControlUses_{0};
};

// A click of the left mouse button on the widget's middle through the X server (XTest), as a user's click arrives.
// On the window's thread; returns once the server has it, and the program reads it from its connection in its own
// time.
void ClickThroughX(QWidget* widget);

// The menus that are open now: the program's visible top-level menus (the tray menu, once open). On the window's
// thread.
std::vector<QMenu*> OpenMenus();

// The visible message box with this title: its text, and its OK pressed (false when there is none).
std::optional<std::string> MessageBoxText(const std::string& title, int timeoutMs = 5000);
bool PressOk(const std::string& title);
bool MessageBoxOpen(const std::string& title);

// The test program's folder (where the settings file of the window under test lives) and that file.
std::string TestDirectory();
std::string SettingsPath();
// Removes the settings file and the autostart entry, so that each test starts as on a fresh machine.
void ResetMachineState();
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// A settings file of the program's first start at `t` plus the loopback hosts.
std::string FirstStartFileWithLocalHosts(const DateTime& t, const std::string& timeHost = "127.0.0.1");

// Calls on the mocks of the private buses (org.freedesktop.DBus.Mock).
struct MockObject {
    bool systemBus;
    QString service;
    QString path;
};
extern const MockObject kLogind;
extern const MockObject kTimedated;
extern const MockObject kNotifications;
extern const MockObject kScreenSaver;
extern const MockObject kTrayHost;
// The arguments of each call of `method` so far.
std::vector<QVariantList> MockCalls(const MockObject& mock, const QString& method);
void ClearMockCalls(const MockObject& mock);
// Gives the mock's `method` of `interface` new Python code (dbusmock's AddMethod).
bool ReplaceMockMethod(const MockObject& mock, const QString& interface, const QString& method, const QString& in,
                       const QString& out, const QString& code);
QDBusMessage CallOn(const MockObject& mock, const QString& interface, const QString& method,
                    const QVariantList& args = {});

// The mock's `method` made slow: a call of it waits, and the mock with it, until Release() (or a minute has passed),
// then runs `code` (dbusmock's method code) and answers. The method keeps this code when the object goes: give it
// back its own with ReplaceMockMethod.
class HeldMockMethod {
public:
    HeldMockMethod(const MockObject& mock, const QString& interface, const QString& method, const QString& in,
                   const QString& out, const QString& code = {});
    ~HeldMockMethod();  // releases a call that still waits, and waits until it has been answered
    HeldMockMethod(const HeldMockMethod&) = delete;
    HeldMockMethod& operator=(const HeldMockMethod&) = delete;

    bool Installed() const { return installed_; }
    // A call has come and waits.
    bool WaitCalled(int timeoutMs = 15000) const;
    void Release();

private:
    std::string dir_;
    bool installed_ = false;
};

}  // namespace tavro::qttest

/*
 * Runs the real main window on a worker thread and drives it from the test thread through Windows
 * messages. A window subclass adds two private messages that run test code inside the window's own
 * loop, either waiting for the result or queued. RecordingComputer logs each action under a mutex
 * and counts any host that is not the loopback. RunningApp's constructor blocks until the window
 * exists or has failed. Its destructor ends the window and checks those counts. The free helpers
 * poll for conditions and dialogs and reset the settings file and autostart values between tests.
 */
#include "harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/routes.h"
#include "control_names.h"
#include "core/layout.h"
#include "loopback_hosts.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/clock.h"
#include "platform/win32/system/program_folder.h"

namespace tavro::test {
namespace {

// Sent with lParam pointing at a CallFn that the sender still owns.
constexpr UINT kCallMessage = WM_APP + 60;
// Posted with lParam pointing at a heap CallFn that the handler takes over and frees.
constexpr UINT kPostedCallMessage = WM_APP + 61;
using CallFn = std::function<void(win32::MainWindow&)>;

// `ref` is the MainWindow given to SetWindowSubclass, so each function runs on the window's thread
// with the window itself.
LRESULT CALLBACK CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR ref) {
    auto* window = reinterpret_cast<win32::MainWindow*>(ref);
    if (message == kCallMessage) {
        (*reinterpret_cast<const CallFn*>(lParam))(*window);
        return 0;
    }
    if (message == kPostedCallMessage) {
        // The unique_ptr frees the posted copy once it has run, matching the `new` in PostCall.
        std::unique_ptr<CallFn> call(reinterpret_cast<CallFn*>(lParam));
        (*call)(*window);
        return 0;
    }
    // The subclass is removed as the window is torn down, so it never outlives the handle.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, CallProcedure, id);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

bool RecordingComputer::Shutdown(ShutdownMode mode) {
    Record("ShutdownSystem(" + std::to_string(static_cast<int>(mode)) + ")");
    return true;
}
bool RecordingComputer::DisplayOff() {
    Record("DisplayOff");
    return true;
}
bool RecordingComputer::EndProcesses(const std::string& name) {
    Record("EndProcesses(" + name + ")");
    return true;
}
bool RecordingComputer::Run(const std::string& commandLine) {
    Record("RunProgram(" + commandLine + ")");
    return true;
}
bool RecordingComputer::RemoveFile(const std::string& path) {
    Record("DeleteFile(" + path + ")");
    return true;
}
bool RecordingComputer::PlayMusic(const std::string& file) {
    Record("PlayMusic(" + file + ")");
    return true;
}
std::optional<HttpResponse> RecordingComputer::FetchPage(const std::string& url) {
    Record("HttpGet(" + url + ")");
    const std::size_t start = url.find("://");
    const std::size_t host = start == std::string::npos ? 0 : start + 3;
    OnLoopback(url.substr(host, url.find('/', host) - host));
    return std::nullopt;
}
bool RecordingComputer::OnLoopback(const std::string& host) {
    if (host == "127.0.0.1" || host.rfind("127.0.0.1:", 0) == 0) return true;
    Record("outside host asked: " + host);
    ++outside_;
    return false;
}
void RecordingComputer::RecordBalloon(const std::string& title, const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    balloons_.push_back({title, text});
}
std::vector<std::string> RecordingComputer::Actions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return actions_;
}
std::vector<RecordingComputer::Balloon> RecordingComputer::Balloons() {
    std::lock_guard<std::mutex> lock(mutex_);
    return balloons_;
}
void RecordingComputer::Record(std::string action) {
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
}

// ---------------------------------------------------------------------------------------------------------------

bool RunningApp::ClockOfTest::Set(const DateTime& t) {
    app_.computer_.Record("SetSystemClock");
    // Every attempt is recorded. Under ClockCalls::Recorded it is refused without touching the
    // host clock, and under Real it succeeds only when Windows reports the clock as set.
    return calls_ == ClockCalls::Real && win32::WindowsLocalClock().Set(t) == win32::ClockAttempt::Set;
}

bool RunningApp::TrayOfTest::AddIcon(HWND window, HICON icon, const std::string& tip) {
    ++app_.trayAddsTried_;
    // Refused adds are still counted, and the short-circuit keeps them from reaching the shell.
    return !app_.trayAddsRefused_ && real_.AddIcon(window, icon, tip);
}

bool RunningApp::TrayOfTest::ShowBalloon(HWND, const std::string& title, const std::string& text) {
    app_.computer_.RecordBalloon(title, text);
    return true;
}

RunningApp::RunningApp(RecordingComputer& computer, TestClock& clock, ClockCalls clockCalls, TrayAdds trayAdds)
    : computer_(computer),
      clock_(clock),
      clockPort_(*this, clockCalls),
      settings_(SettingsPath()),
      autostart_(win32::ProgramDirectory()),
      tray_(*this),
      trayAddsRefused_(trayAdds == TrayAdds::Refused),
      controls_(kControlCount, nullptr) {
    // The window is created on this thread, so its messages and handlers all run here rather than
    // on the test's thread.
    thread_ = std::thread([this] {
        // Loud: a read or write of a destroyed control is a fault wherever it happens.
        auto alarm = [this](Ctl c, Prop p) {
            // Counted for the destructor's check and printed at once, so the fault shows where it
            // happens.
            ++destroyedControlUses_;
            std::fprintf(stderr, "FAULT: %s.%s used after the window was destroyed\n", ControlName(c), PropName(p));
        };
        // The window lives on this thread's stack: window_ and hwnd_ point into it only until Run
        // returns.
        win32::MainWindow window(
            {clockPort_, settings_, computer_, computer_, computer_, computer_, autostart_, kLoopbackHosts}, tray_,
            alarm);
        bool ok = window.Create(GetModuleHandleW(nullptr));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // On failure hwnd_ stays null, so Started() is false and the posting helpers aim at no
            // window.
            if (ok) {
                window_ = &window;
                hwnd_ = window.Handle();
                for (std::size_t i = 0; i < kControlCount; ++i)
                    controls_[i] = window.ControlHandle(static_cast<Ctl>(i));
                SetWindowSubclass(hwnd_, CallProcedure, 1, reinterpret_cast<DWORD_PTR>(&window));
            }
            // created_ is set even when creation failed, so the waiting constructor always wakes.
            created_ = true;
        }
        ready_.notify_all();
        if (ok) window.Run();
        // This is set after Run returns, or at once after a failed create, so Call turns into a
        // no-op.
        ended_ = true;
    });
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits until the controls and subclass are in place before any test step runs.
    ready_.wait(lock, [this] { return created_; });
}

RunningApp::~RunningApp() {
    // The exit is posted through the menu, as the user would choose it, and only while the window
    // still runs.
    if (!ended_ && hwnd_) Menu(Ctl::ExitItem);
    if (!WaitEnded(10000)) std::fprintf(stderr, "the window did not end; leaving its thread behind\n");
    // A thread still stuck after 10 s is detached instead of joined, so the test run does not
    // hang.
    if (ended_) {
        thread_.join();
    } else {
        thread_.detach();
    }
    EXPECT_EQ(destroyedControlUses_.load(), 0) << "controls were used after the window was destroyed";
    EXPECT_EQ(computer_.OutsideHostsAsked(), 0) << "the program asked for a host beyond the loopback";
}

void RunningApp::Call(const std::function<void(win32::MainWindow&)>& f) {
    // SendMessageW blocks until the handler returns, which keeps &f alive for the whole call.
    if (!ended_) SendMessageW(hwnd_, kCallMessage, 0, reinterpret_cast<LPARAM>(&f));
}

void RunningApp::PostCall(std::function<void(win32::MainWindow&)> f) {
    auto* call = new CallFn(std::move(f));
    // If the post fails, no handler will ever free the copy, so it is freed here.
    if (!PostMessageW(hwnd_, kPostedCallMessage, 0, reinterpret_cast<LPARAM>(call))) delete call;
}

std::string RunningApp::Text(Ctl c) {
    std::string text;
    // If the window has ended, Call does nothing and the result is the empty string (0 in Get).
    Call([&](win32::MainWindow& w) { text = w.GetText(c); });
    return text;
}

std::int64_t RunningApp::Get(Ctl c, Prop p) {
    std::int64_t v = 0;
    Call([&](win32::MainWindow& w) { v = AsInteger(w.GetProperty(c, p)); });
    return v;
}

void RunningApp::Set(Ctl c, Prop p, const Value& v) {
    Call([&](win32::MainWindow& w) { w.SetProperty(c, p, v); });
}

void RunningApp::Click(Ctl c) {
    // The click is posted as a button notification carrying the control's handle, and this returns
    // before it is handled.
    PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(win32::ControlId(c), BN_CLICKED), reinterpret_cast<LPARAM>(Control(c)));
}

void RunningApp::Select(Ctl combo, int index) {
    // Setting the selection by message sends no change notification, so CBN_SELCHANGE is posted
    // separately, as the user's pick would send it.
    SendMessageW(Control(combo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(win32::ControlId(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(combo)));
}

void RunningApp::Tick(Ctl timer) {
    // A running timer's tick at once, through the gate as its own ticks go. Only the test program has this way in:
    // the window itself ticks from its own system timers alone.
    PostCall([timer](win32::MainWindow& w) {
        // The period is read when the call runs on the window's thread, so a timer stopped in
        // between gets no tick.
        if (AsInteger(w.GetProperty(timer, Prop::Period)) > 0) w.Gate().Tick(timer, TickHandler(timer));
    });
}

void RunningApp::Menu(Ctl item) {
    // Menu commands carry a high word of 0 and no control handle.
    PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(win32::ControlId(item), 0), 0);
}

bool RunningApp::WaitEnded(int timeoutMs) {
    return WaitUntil([this] { return ended_.load(); }, timeoutMs);
}

// ---------------------------------------------------------------------------------------------------------------

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // The condition is checked before the deadline, so it is tried at least once even with a
    // timeout of 0.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {

struct Search {
    const wchar_t* windowClass;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK Visit(HWND hwnd, LPARAM lParam) {
    auto* s = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // Windows of other processes and hidden windows are skipped.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (lstrcmpW(cls, s->windowClass) != 0) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    // An empty title matches any title.
    if (!s->title.empty() && s->title != title) return TRUE;
    s->found = hwnd;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

}  // namespace

HWND WaitForWindow(const wchar_t* windowClass, const std::string& title, int timeoutMs) {
    Search s{windowClass, win32::Widen(title)};
    WaitUntil(
        [&] {
            // Cleared each round so a window found earlier but since closed is not reported.
            s.found = nullptr;
            EnumWindows(Visit, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeoutMs);
    return s.found;
}

std::string MessageBoxText(HWND box) {
    wchar_t text[2048] = {};
    // Text past 2047 characters is cut off.
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    return win32::Narrow(std::wstring(text));
}

bool PressOk(HWND box) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    // Waits up to WaitUntil's default 5000 ms for the box to be destroyed.
    return WaitUntil([box] { return !IsWindow(box); });
}

// ---------------------------------------------------------------------------------------------------------------

std::string TestDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path);
    // Keeps everything before the last backslash of the executable's path, which is its folder.
    return win32::Narrow(p.substr(0, p.find_last_of(L'\\')));
}

std::string SettingsPath() {
    return TestDirectory() + "\\config.ini";
}

void ResetMachineState() {
    DeleteFileW(win32::Widen(SettingsPath()).c_str());
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY key;
        // A missing key or a key that cannot be opened for writing (often HKLM without the right)
        // is passed over.
        if (RegOpenKeyExW(root, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"tavro");
            RegCloseKey(key);
        }
    }
}

bool HaveDisplay() {
    // DISPLAY must be set and non-empty.
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

DateTime At(int year, int month, int day, int hour, int minute, int second) {
    DateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    // The millisecond is always zero, so times compare exactly to the second.
    t.millisecond = 0;
    return t;
}

}  // namespace tavro::test

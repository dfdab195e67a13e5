// Figures for scripts/bench, from the real window with the real system services, except that the echo and the page
// fetch stay on this machine (or inside the bench's own network namespace) and nothing shuts down, ends a process,
// runs a program or sets the clock.
//
//   window_bench start          prints the time from process creation to the window shown and painted
//   window_bench idle SECONDS [noprobe] [quiet] [silent-echo]
//                               runs with all three timers, the window shown for the first half and hidden for the
//                               second; prints the CPU time, the longest wait for a message to be handled, and the
//                               live clock's skipped and repeated seconds; noprobe leaves out the responsiveness
//                               probe (its own messages cost CPU), quiet answers the echo and the load at once,
//                               silent-echo sends the echo to the host that never answers which run-in-netns.sh
//                               names (and refuses to run anywhere else)
//   window_bench save-silent    presses Save with the network time ticked while the time host (a local server)
//                               takes the request and never answers, closing every message box as soon as it shows;
//                               prints how long Save took, how long the boxes were open, and the longest wait for a
//                               message to be handled meanwhile
#include <windows.h>
#undef DeleteFile

#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/layout.h"
#include "harness.h"
#include "loopback_hosts.h"
#include "platform/win32/app/control_ids.h"
#include "platform/win32/app/main_window.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/autostart.h"
#include "platform/win32/system/clock.h"
#include "platform/win32/system/facts.h"
#include "platform/win32/system/network.h"
#include "platform/win32/system/program_folder.h"
#include "platform/win32/system/tray.h"
#include "settings/settings_file.h"
#include "test_server.h"

namespace tavro::bench {
namespace {

// The computer the bench's windows run on: its real network and facts, and nothing that shuts down, ends a process,
// starts a program, deletes a file, plays music or sets the clock.
class SafeComputer final : public Power, public ProgramsAndFiles, public Network, public ComputerFacts, public Clock {
public:
    bool Shutdown(ShutdownMode) override { return false; }
    bool DisplayOff() override { return false; }
    bool EndProcesses(const std::string&) override { return false; }
    bool Run(const std::string&) override { return false; }
    bool RemoveFile(const std::string&) override { return false; }
    bool PlayMusic(const std::string&) override { return false; }
    void StopMusic() override {}
    DateTime Now() override { return localClock_.Now(); }
    std::int64_t MonotonicMs() override { return SteadyClockMs(); }
    bool Set(const DateTime&) override { return false; }
    // Only pages of this machine are fetched.
    std::optional<HttpResponse> FetchPage(const std::string& url) override {
        if (url.rfind("http://127.0.0.1:", 0) != 0) return std::nullopt;
        const ULONGLONG start = GetTickCount64();
        std::optional<HttpResponse> page = network_.FetchPage(url);
        fetchMs += static_cast<long long>(GetTickCount64() - start);
        return page;
    }
    long long fetchMs = 0;
    // The echo goes to this machine whatever the settings name, except to the silent host of the bench's own
    // network namespace when one was given.
    std::int64_t EchoMs(const std::string& host) override {
        if (quiet) return 1;
        if (!silentHost.empty()) return host == silentHost ? network_.EchoMs(host) : -1;
        return network_.EchoMs("127.0.0.1");
    }
    std::string silentHost;
    std::int64_t CpuUsage() override { return quiet ? 0 : facts_.CpuUsage(); }
    bool quiet = false;
    std::string ComputerName() override { return quiet ? "PC" : facts_.ComputerName(); }
    std::string ProcessorName() override { return quiet ? "CPU" : facts_.ProcessorName(); }
    std::int64_t MemorySizeMB() override { return quiet ? 1 : facts_.MemorySizeMB(); }
    std::string LocalIpAddress() override { return quiet ? "127.0.0.1" : facts_.LocalIpAddress(); }

private:
    win32::WindowsLocalClock localClock_;
    win32::Win32Network network_{net::SystemResolver()};
    win32::Win32Facts facts_;
};

// The window of the program as it starts, on the safe computer, with the program's own settings file, autostart and
// tray.
struct BenchWindow {
    SafeComputer computer;
    SettingsFile settings{test::SettingsPath()};
    win32::RegistryAutostart autostart{win32::ProgramDirectory()};
    win32::ShellNotificationArea tray;
    win32::MainWindow main{
        {computer, settings, computer, computer, computer, computer, autostart, test::kLoopbackHosts},
        tray,
        [](Ctl, Prop) { std::printf("fault: a control was used after the window was destroyed\n"); }};
};

double FileTimeMs(const FILETIME& ft) {
    ULARGE_INTEGER u;
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    return static_cast<double>(u.QuadPart) / 10000.0;
}

double CpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return FileTimeMs(kernel) + FileTimeMs(user);
}

// The live clock caption, checked after every tick of its timer.
struct ClockWatch {
    HWND label = nullptr;
    long previous = -1;
    int ticks = 0, skipped = 0, repeated = 0;
};
ClockWatch g_clock;

// How long the main window was disabled: a modal message box owned by it disables it from its creation to its end.
struct ModalWatch {
    LARGE_INTEGER since{};
    long long totalUs = 0;
};
ModalWatch g_modal;

LRESULT CALLBACK WatchModal(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_ENABLE) {
        LARGE_INTEGER now, freq;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&freq);
        if (!wParam) {
            g_modal.since = now;
        } else if (g_modal.since.QuadPart) {
            g_modal.totalUs += (now.QuadPart - g_modal.since.QuadPart) * 1000000LL / freq.QuadPart;
            g_modal.since.QuadPart = 0;
        }
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK WatchClock(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
    if (message == WM_TIMER && wParam == win32::TimerId(Ctl::ClockTimer)) {
        wchar_t text[64] = {};
        GetWindowTextW(g_clock.label, text, 64);
        int y, mo, d, h, mi, s;
        if (swscanf(text, L"%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) == 6) {
            long now = (h * 60L + mi) * 60L + s;
            if (g_clock.previous >= 0) {
                long step = (now - g_clock.previous + 86400) % 86400;
                if (step == 0) ++g_clock.repeated;
                if (step > 1) g_clock.skipped += static_cast<int>(step - 1);
            }
            g_clock.previous = now;
            ++g_clock.ticks;
        }
    }
    return result;
}

int Start(HINSTANCE instance, bool quiet) {
    FILETIME entered;
    GetSystemTimeAsFileTime(&entered);
    BenchWindow bench;
    bench.computer.quiet = quiet;
    FILETIME made;
    GetSystemTimeAsFileTime(&made);
    if (!bench.main.Create(instance)) return 1;
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    std::printf("start_to_shown_ms %.1f\n", FileTimeMs(now) - FileTimeMs(created));
    std::printf("main_to_shown_ms %.1f\n", FileTimeMs(now) - FileTimeMs(entered));
    std::printf("system_made_ms %.1f\n", FileTimeMs(made) - FileTimeMs(entered));
    std::fflush(stdout);
    return 0;
}

// Stops a thread that sends messages to the window, answering them meanwhile: the thread may be waiting for an
// answer right now, and a window thread that only waited for it would hold that answer back until the send timed
// out, which the thread would count as the window's own delay.
void StopSender(std::atomic<bool>& stop, const std::atomic<bool>& finished, std::thread& sender) {
    stop = true;
    MSG msg;
    while (!finished) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    sender.join();
}

std::wstring SettingsPathW() {
    return win32::Widen(test::SettingsPath());
}

int Idle(HINSTANCE instance, int seconds, bool probeOn, bool quietSystem, const std::string& silentHost) {
    BenchWindow bench;
    SafeComputer& system = bench.computer;
    win32::MainWindow& main = bench.main;
    system.quiet = quietSystem;
    system.silentHost = silentHost;
    // The live clock's echo reads its host from the settings at its first tick.
    if (!silentHost.empty())
        WritePrivateProfileStringW(L"config", L"pinghost", win32::Widen(silentHost).c_str(), SettingsPathW().c_str());
    if (!main.Create(instance)) return 1;
    HWND hwnd = main.Handle();
    g_clock.label = main.ControlHandle(Ctl::ClockLine);
    SetWindowSubclass(hwnd, WatchClock, 1, 0);
    // All three timers: the schedule (its target lies far ahead, see scripts/bench) and the reminder too.
    main.SetPeriod(Ctl::ScheduleTimer, 1000);
    main.SetPeriod(Ctl::ReminderTimer, 1000);

    // A second thread asks the window every 20 ms for an empty message and times the answer: the longest answer
    // is the longest the window went without handling its messages.
    std::atomic<bool> stop{false};
    std::atomic<long long> worstUs{0};
    std::atomic<bool> probeFinished{false};
    std::thread probe([&] {
        LARGE_INTEGER freq;
        QueryPerformanceFrequency(&freq);
        while (probeOn && !stop) {  // every 20 ms: each probe costs the window a little CPU
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            DWORD_PTR ignored;
            SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
            QueryPerformanceCounter(&b);
            long long us = (b.QuadPart - a.QuadPart) * 1000000LL / freq.QuadPart;
            if (us > worstUs) worstUs = us;
            Sleep(20);
        }
        probeFinished = true;
    });

    // Warm up a little so start-up work is not counted, then measure. The timers' own ticks wake this loop at
    // least once a second, which is all the phases need.
    double cpuStart = 0, cpuShown = 0;
    ULONGLONG startTick = 0, hiddenTick = 0;
    int phase = 0;
    MSG msg;
    ULONGLONG warmUntil = GetTickCount64() + 2000;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ULONGLONG t = GetTickCount64();
        if (phase == 0 && t >= warmUntil) {
            phase = 1;
            worstUs = 0;
            g_clock = ClockWatch{g_clock.label};
            cpuStart = CpuMs();
            startTick = t;
        } else if (phase == 1 && t - startTick >= static_cast<ULONGLONG>(seconds) * 500) {
            phase = 2;
            cpuShown = CpuMs() - cpuStart;
            hiddenTick = t;
            main.SetVisible(Ctl::MainWindow, false);
        } else if (phase == 2 && t - startTick >= static_cast<ULONGLONG>(seconds) * 1000) {
            break;
        }
        if (!IsDialogMessageW(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    double cpu = CpuMs() - cpuStart;
    double wall = static_cast<double>(GetTickCount64() - startTick);
    StopSender(stop, probeFinished, probe);
    std::printf("idle_seconds %.1f\n", wall / 1000.0);
    std::printf("idle_cpu_ms %.1f\n", cpu);
    std::printf("idle_cpu_percent %.3f\n", 100.0 * cpu / wall);
    std::printf("idle_cpu_percent_shown %.3f\n", 100.0 * cpuShown / static_cast<double>(hiddenTick - startTick));
    std::printf("idle_cpu_percent_hidden %.3f\n",
                100.0 * (cpu - cpuShown) / (wall - static_cast<double>(hiddenTick - startTick)));
    std::printf("longest_unresponsive_ms %.1f\n", static_cast<double>(worstUs.load()) / 1000.0);
    std::printf("clock_ticks %d\nclock_skipped_seconds %d\nclock_repeated_seconds %d\n", g_clock.ticks, g_clock.skipped,
                g_clock.repeated);
    // What the user sees of the echo at the end: " -1 毫秒" when the host never answered.
    if (!silentHost.empty()) std::printf("latency_caption %s\n", main.GetText(Ctl::Latency).c_str());
    std::fflush(stdout);
    main.Destroy();
    if (!silentHost.empty()) WritePrivateProfileStringW(L"config", L"pinghost", nullptr, SettingsPathW().c_str());
    return 0;
}

int SaveSilent(HINSTANCE instance) {
    TestServer server;
    server.Alias("/stime.asp", "/silent");
    const std::wstring host = L"127.0.0.1:" + std::to_wstring(server.port());
    WritePrivateProfileStringW(L"config", L"timehost", host.c_str(), SettingsPathW().c_str());

    BenchWindow bench;
    SafeComputer& system = bench.computer;
    win32::MainWindow& main = bench.main;
    if (!main.Create(instance)) return 1;
    HWND hwnd = main.Handle();
    main.SetTicked(Ctl::SyncTime, true);
    SetWindowSubclass(hwnd, WatchModal, 2, 0);

    std::atomic<bool> stop{false};
    // Closes each message box as soon as it shows, adding up how long the boxes were open.
    std::mutex boxesMutex;
    std::vector<std::string> titles;
    std::atomic<long long> boxesOpenUs{0};
    std::thread closer([&] {
        LARGE_INTEGER freq;
        QueryPerformanceFrequency(&freq);
        while (!stop) {
            HWND box = test::WaitForWindow(L"#32770", "", 100);
            if (!box) continue;
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            wchar_t title[128] = {};
            GetWindowTextW(box, title, 128);
            test::PressOk(box);
            QueryPerformanceCounter(&b);
            boxesOpenUs += (b.QuadPart - a.QuadPart) * 1000000LL / freq.QuadPart;
            std::lock_guard<std::mutex> lock(boxesMutex);
            titles.push_back(win32::Narrow(std::wstring(title)));
        }
    });
    std::atomic<long long> worstUs{0};
    std::atomic<bool> probeFinished{false};
    std::thread probe([&] {
        LARGE_INTEGER freq;
        QueryPerformanceFrequency(&freq);
        while (!stop) {
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            DWORD_PTR ignored;
            SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &ignored);
            QueryPerformanceCounter(&b);
            long long us = (b.QuadPart - a.QuadPart) * 1000000LL / freq.QuadPart;
            if (us > worstUs) worstUs = us;
            Sleep(20);
        }
        probeFinished = true;
    });
    // Let start-up settle, then press Save; the click's handler runs here, to its end.
    MSG msg;
    for (ULONGLONG until = GetTickCount64() + 1000; GetTickCount64() < until;) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
    worstUs = 0;
    LARGE_INTEGER freq, a, b;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&a);
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(win32::ControlId(Ctl::SaveButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(main.ControlHandle(Ctl::SaveButton)));
    QueryPerformanceCounter(&b);
    const double saveMs = static_cast<double>((b.QuadPart - a.QuadPart) * 1000000LL / freq.QuadPart) / 1000.0;
    StopSender(stop, probeFinished, probe);
    closer.join();

    std::printf("save_ms %.1f\n", saveMs);
    // From the closer's sight of each box to its end; the window's own count runs from the box's creation.
    std::printf("boxes_seen_open_ms %.1f\n", static_cast<double>(boxesOpenUs.load()) / 1000.0);
    // The window is also held disabled while the page is fetched: that part is the fetch's.
    std::printf("boxes_open_ms %.1f\n", static_cast<double>(g_modal.totalUs) / 1000.0 - system.fetchMs);
    std::printf("fetch_ms %lld\n", system.fetchMs);
    std::string shown;
    for (const std::string& t : titles) shown += (shown.empty() ? "" : "|") + t;
    std::printf("boxes %zu %s\n", titles.size(), shown.c_str());
    std::printf("status %s\n", main.GetText(Ctl::ClockLine).c_str());
    std::printf("longest_unresponsive_ms %.1f\n", static_cast<double>(worstUs.load()) / 1000.0);
    std::fflush(stdout);
    main.Destroy();
    WritePrivateProfileStringW(L"config", L"timehost", nullptr, SettingsPathW().c_str());
    return 0;
}

}  // namespace
}  // namespace tavro::bench

int wmain(int argc, wchar_t** argv) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (argc >= 2 && std::wcscmp(argv[1], L"start") == 0)
        return tavro::bench::Start(instance, argc >= 3 && std::wcscmp(argv[2], L"quiet") == 0);
    if (argc >= 3 && std::wcscmp(argv[1], L"idle") == 0) {
        bool probe = true, quiet = false;
        std::string silentHost;
        for (int i = 3; i < argc; ++i) {
            if (std::wcscmp(argv[i], L"noprobe") == 0) probe = false;
            if (std::wcscmp(argv[i], L"quiet") == 0) quiet = true;
            if (std::wcscmp(argv[i], L"silent-echo") == 0) {
                // Named only inside the network namespace of run-in-netns.sh, where nothing sent there gets out.
                const char* host = std::getenv("TAVRO_TEST_SILENT_HOST");
                if (!host || !*host) {
                    std::printf("skipped: silent-echo runs only inside run-in-netns.sh\n");
                    return 77;
                }
                silentHost = host;
            }
        }
        return tavro::bench::Idle(instance, _wtoi(argv[2]), probe, quiet, silentHost);
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"save-silent") == 0) return tavro::bench::SaveSilent(instance);
    std::fprintf(stderr, "usage: window_bench start | idle SECONDS [noprobe] [quiet] [silent-echo] | save-silent\n");
    return 2;
}

// The System port on Win32.
#include <mutex>

#include "platform/net/http.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/system/info.h"
#include "platform/win32/system/ping.h"
#include "platform/win32/system/privilege.h"
#include "platform/win32/system/process.h"
#include "platform/win32/system/pump.h"
#include "platform/win32/system/services.h"
#include "platform/win32/system/tray.h"

namespace tavro::win32 {

namespace {

// powrprof is loaded on first use: the program needs it only for standby.
BOOL RealSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) {
    // The lookup runs once, on the first standby request, and its result is kept for the run. When
    // powrprof.dll or its export is not found, the pointer is null and every later standby request
    // returns FALSE without a call.
    static const SuspendStateFn suspend = FindSuspendState(RealLoaderCalls());
    return suspend && suspend(hibernate, force, disableWakeEvents);
}

BOOL RealExitWindows(UINT flags, DWORD reason) {
    return ExitWindowsEx(flags, reason);
}

LRESULT RealSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

constexpr LPARAM kMonitorOff = 2;  // SC_MONITORPOWER: 2 turns the display off

class Win32System final : public System {
public:
    // The main window is fetched through the function at each use, not stored, so a window created
    // after construction is still reached. PowerCalls is copied in, which lets the first
    // MakeWin32System overload swap all four system calls.
    Win32System(std::function<HWND()> mainWindow, const PowerCalls& power)
        : mainWindow_(std::move(mainWindow)), power_(power) {}

    bool ShutdownSystem(ShutdownMode mode, bool force) override {
        // Without the privilege the request fails; ask for it whatever happens next.
        power_.enablePrivilege(SE_SHUTDOWN_NAME);
        // EWX_FORCE joins the three exitWindows modes; for Standby, `force` instead becomes
        // SetSuspendState's force argument.
        const UINT forceFlag = force ? EWX_FORCE : 0;
        // Marks the shutdown as planned and caused by an application.
        const DWORD reason = SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
        switch (mode) {
            case ShutdownMode::PowerOff:
                return power_.exitWindows(EWX_POWEROFF | forceFlag, reason);
            case ShutdownMode::Restart:
                return power_.exitWindows(EWX_REBOOT | forceFlag, reason);
            case ShutdownMode::LogOff:
                return power_.exitWindows(EWX_LOGOFF | forceFlag, reason);
            case ShutdownMode::Standby:
                // A first argument of FALSE asks for sleep rather than hibernation, and a last
                // argument of FALSE leaves wake events enabled.
                return power_.suspend(FALSE, force ? TRUE : FALSE, FALSE);
        }
        // Reached only by a ShutdownMode value outside the four cases.
        return false;
    }

    // The request goes through the main window, as the system's own screen saver would send it.
    bool DisplayOff() override {
        // With no getter, or a getter that yields no window, there is nothing to send the message
        // to, so false is returned without touching the power calls.
        HWND window = mainWindow_ ? mainWindow_() : nullptr;
        if (!window) return false;
        // SendMessageW's result is not looked at: true means the message reached a window.
        power_.sendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorOff);
        return true;
    }
    // Both names lead to the same request.
    bool MonitorOff() override { return DisplayOff(); }

    bool KillProcessByName(const std::string& name) override { return sys::KillProcessesNamed(name); }

    std::optional<HttpResponse> HttpGet(const std::string& url) override {
        // The window keeps painting and ticking while the worker waits for the page, which it stamps the moment the
        // last byte is in.
        std::optional<std::optional<HttpResponse>> page =
            sys::RunWhilePumping<std::optional<HttpResponse>>([url]() -> std::optional<HttpResponse> {
                std::optional<std::string> body = net::HttpFetch(url);
                if (!body) return std::nullopt;
                // The time is taken on the worker right after the fetch returns, so it marks the
                // page's arrival, not the moment the pump hands the result back.
                return HttpResponse{std::move(*body), Win32MonotonicMs()};
            });
        // An empty outer optional from RunWhilePumping and a failed fetch both reach the caller as
        // nullopt.
        return page ? std::move(*page) : std::nullopt;
    }

    std::int64_t Ping(const std::string& host, int timeoutMs) override { return ping_.Ping(host, timeoutMs); }

    std::int64_t CpuUsage() override {
        // Callers on several threads take turns on cpu_, the one member guarded by a lock.
        std::lock_guard<std::mutex> lock(cpuMutex_);
        return cpu_.Sample();
    }
    std::string ComputerName() override { return sys::ComputerNameText(); }
    std::string ProcessorName() override { return sys::ProcessorNameText(); }
    std::int64_t MemorySizeMB() override { return sys::PhysicalMemoryMB(); }
    std::string LocalIpAddress() override { return sys::FirstIpv4Address(); }

    // The Ctl argument is not used; the balloon goes to whatever window the getter yields now, or
    // to null when there is none.
    bool ShowTrayBalloon(Ctl, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override {
        return win32::ShowTrayBalloon(mainWindow_ ? mainWindow_() : nullptr, title, text, icon, timeoutSeconds);
    }

private:
    std::function<HWND()> mainWindow_;
    PowerCalls power_;
    net::EchoMonitor ping_{&sys::OpenIcmpChannel};
    std::mutex cpuMutex_;
    sys::CpuMeter cpu_;
};

}  // namespace

SuspendStateFn FindSuspendState(const LoaderCalls& calls) {
    return SystemFunction<SuspendStateFn>(L"powrprof.dll", "SetSuspendState", calls);
}

PowerCalls RealPowerCalls() {
    // Aggregate initialization is by position, so this order must follow PowerCalls' fields:
    // privilege, exit, suspend, send.
    return PowerCalls{&sys::EnablePrivilege, &RealExitWindows, &RealSuspend, &RealSendMessage};
}

std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow, const PowerCalls& power) {
    return std::make_unique<Win32System>(std::move(mainWindow), power);
}

std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow) {
    return MakeWin32System(std::move(mainWindow), RealPowerCalls());
}

}  // namespace tavro::win32

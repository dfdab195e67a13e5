// The System port on Win32.
#include "platform/win32/system/services.h"
// After windows.h, which services.h brings in.
#include <shellapi.h>

#include <mutex>

#include "platform/win32/system/http.h"
#include "platform/win32/system/info.h"
#include "platform/win32/system/ping.h"
#include "platform/win32/system/privilege.h"
#include "platform/win32/system/process.h"
#include "platform/win32/system/pump.h"
#include "platform/win32/system/wide.h"

namespace tavro::win32 {

namespace {

// powrprof is loaded on first use: the program needs it only for standby.
BOOL RealSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) {
    using SuspendFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
    static SuspendFn suspend = [] {
        HMODULE module = LoadLibraryExW(L"powrprof.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module ? reinterpret_cast<SuspendFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetSuspendState")))
                      : nullptr;
    }();
    return suspend && suspend(hibernate, force, disableWakeEvents);
}

BOOL RealExitWindows(UINT flags, DWORD reason) {
    return ExitWindowsEx(flags, reason);
}

LRESULT RealSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

// Copies `text` into a fixed field, cut on a character boundary (never half a surrogate pair).
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    if (n > 0 && n < text.size() && IS_HIGH_SURROGATE(text[n - 1])) --n;
    text.copy(field, n);
    field[n] = L'\0';
}

constexpr LPARAM kMonitorOff = 2;  // SC_MONITORPOWER: 2 turns the display off

class Win32System final : public System {
public:
    Win32System(std::function<HWND()> mainWindow, const PowerCalls& power)
        : mainWindow_(std::move(mainWindow)), power_(power) {}

    bool ShutdownSystem(int mode, bool force) override {
        // Without the privilege the request fails; ask for it whatever happens next.
        power_.enablePrivilege(SE_SHUTDOWN_NAME);
        const UINT forceFlag = force ? EWX_FORCE : 0;
        const DWORD reason = SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
        switch (mode) {
            case 1:
                return power_.exitWindows(EWX_POWEROFF | forceFlag, reason);
            case 2:
                return power_.exitWindows(EWX_REBOOT | forceFlag, reason);
            case 3:
                return power_.exitWindows(EWX_LOGOFF | forceFlag, reason);
            case 4:
                return power_.suspend(FALSE, force ? TRUE : FALSE, FALSE);
            default:
                return false;
        }
    }

    bool DisplayOff(Ctl) override {
        HWND window = mainWindow_ ? mainWindow_() : nullptr;
        if (!window) return false;
        power_.sendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorOff);
        return true;
    }

    bool MonitorOff(std::uintptr_t nativeWindow) override {
        HWND window = reinterpret_cast<HWND>(nativeWindow);
        if (!window) return false;
        power_.sendMessage(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorOff);
        return true;
    }

    bool KillProcessByName(const std::string& name) override { return sys::KillProcessesNamed(name); }

    std::optional<std::string> HttpGet(const std::string& url) override {
        std::optional<std::string> body;
        sys::RunWhilePumping([&] { body = sys::HttpFetch(url); });
        return body;
    }

    std::int64_t Ping(const std::string& host, int timeoutMs) override { return ping_.Ping(host, timeoutMs); }

    std::int64_t CpuUsage() override {
        std::lock_guard<std::mutex> lock(cpuMutex_);
        return cpu_.Sample();
    }
    std::string ComputerName() override { return sys::ComputerNameText(); }
    std::string ProcessorName(int) override { return sys::ProcessorNameText(); }
    std::int64_t MemorySizeMB(int) override { return sys::PhysicalMemoryMB(); }
    std::string LocalIpAddress() override { return sys::FirstIpv4Address(); }

    bool ShowTrayBalloon(Ctl, const std::string& title, const std::string& text, int icon,
                         int timeoutSeconds) override {
        HWND window = mainWindow_ ? mainWindow_() : nullptr;
        if (!window) return false;
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = kTrayIconId;
        data.uFlags = NIF_INFO;
        CopyField(data.szInfoTitle, sys::Widen(title));
        CopyField(data.szInfo, sys::Widen(text));
        data.dwInfoFlags = icon == 2 ? NIIF_WARNING : icon == 3 ? NIIF_ERROR : icon == 0 ? NIIF_NONE : NIIF_INFO;
        data.uTimeout = timeoutSeconds > 0 ? static_cast<UINT>(timeoutSeconds) * 1000u : 0u;
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    }

private:
    std::function<HWND()> mainWindow_;
    PowerCalls power_;
    sys::PingMonitor ping_;
    std::mutex cpuMutex_;
    sys::CpuMeter cpu_;
};

}  // namespace

PowerCalls RealPowerCalls() {
    return PowerCalls{&sys::EnablePrivilege, &RealExitWindows, &RealSuspend, &RealSendMessage};
}

std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow, const PowerCalls& power) {
    return std::make_unique<Win32System>(std::move(mainWindow), power);
}

std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow) {
    return MakeWin32System(std::move(mainWindow), RealPowerCalls());
}

}  // namespace tavro::win32

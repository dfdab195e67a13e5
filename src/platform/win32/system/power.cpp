/*
 * Carries out shutdown, restart, log-off, standby and display-off requests through a PowerCalls
 * interface. WindowsPowerCalls forwards each call straight to Windows, and Suspend resolves
 * SetSuspendState from powrprof only on its first call. Win32Power picks the flags for each
 * ShutdownMode and turns the display off by sending a message to the main window it gets from its
 * callback.
 */
#include "platform/win32/system/power.h"

#include "platform/win32/system/privilege.h"

namespace tavro::win32 {
namespace {

constexpr LPARAM kMonitorOff = 2;  // SC_MONITORPOWER: 2 turns the display off

}  // namespace

bool WindowsPowerCalls::EnablePrivilege(const wchar_t* name) {
    return sys::EnablePrivilege(name);
}

BOOL WindowsPowerCalls::Exit(UINT flags, DWORD reason) {
    return ExitWindowsEx(flags, reason);
}

// powrprof is loaded on first use: the program needs it only for standby.
BOOL WindowsPowerCalls::Suspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) {
    // A function-local static, looked up once even across threads; when powrprof or the function
    // cannot be found it stays null and every standby request fails.
    static const SuspendStateFn suspend = FindSuspendState(RealLoaderCalls());
    return suspend && suspend(hibernate, force, disableWakeEvents);
}

LRESULT WindowsPowerCalls::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window, message, wParam, lParam);
}

SuspendStateFn FindSuspendState(const LoaderCalls& calls) {
    return SystemFunction<SuspendStateFn>(L"powrprof.dll", "SetSuspendState", calls);
}

Win32Power::Win32Power(PowerCalls& calls, std::function<HWND()> mainWindow)
    : calls_(calls), mainWindow_(std::move(mainWindow)) {}

bool Win32Power::Shutdown(ShutdownMode mode) {
    // Without the privilege the request fails; ask for it whatever happens next.
    calls_.EnablePrivilege(SE_SHUTDOWN_NAME);
    const DWORD reason = SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED;
    switch (mode) {
        case ShutdownMode::PowerOff:
            // EWX_FORCE ends applications without letting them hold up the shutdown.
            return calls_.Exit(EWX_POWEROFF | EWX_FORCE, reason);
        case ShutdownMode::Restart:
            return calls_.Exit(EWX_REBOOT | EWX_FORCE, reason);
        case ShutdownMode::LogOff:
            return calls_.Exit(EWX_LOGOFF | EWX_FORCE, reason);
        case ShutdownMode::Standby:
            // Sleep rather than hibernate, forced, with wake events left enabled.
            return calls_.Suspend(FALSE, TRUE, FALSE);
    }
    // Reached only for a value outside the enumerators.
    return false;
}

bool Win32Power::DisplayOff() {
    // The callback may be empty, or return null before the window exists.
    HWND window = mainWindow_ ? mainWindow_() : nullptr;
    if (!window) return false;
    // SendMessageW waits until the window has handled it; its result is ignored, so true means
    // only that a window was there to send to.
    calls_.Send(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorOff);
    return true;
}

}  // namespace tavro::win32

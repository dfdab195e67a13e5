// Power and the display on Windows: ExitWindowsEx, SetSuspendState, and the screen saver's SC_MONITORPOWER.
#pragma once

#include <windows.h>

#include <functional>

#include "core/ports.h"
#include "platform/win32/base/system_dll.h"

namespace tavro::win32 {

// The raw calls, apart so that tests put recorders in their place: nothing in a test may shut down, log off or turn
// off the display of the machine it runs on.
class PowerCalls {
public:
    virtual ~PowerCalls() = default;
    virtual bool EnablePrivilege(const wchar_t* name) = 0;  // on the process token
    virtual BOOL Exit(UINT flags, DWORD reason) = 0;        // ExitWindowsEx
    virtual BOOL Suspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) = 0;
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Windows' own: ExitWindowsEx, SetSuspendState (powrprof, loaded when first used), SendMessageW.
class WindowsPowerCalls final : public PowerCalls {
public:
    bool EnablePrivilege(const wchar_t* name) override;
    BOOL Exit(UINT flags, DWORD reason) override;
    BOOL Suspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents) override;
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Standby's SetSuspendState, found through the system-DLL loader with `calls`.
using SuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
SuspendStateFn FindSuspendState(const LoaderCalls& calls);

class Win32Power final : public Power {
public:
    // `mainWindow` gives the main window's handle once it exists: the display is turned off through it.
    Win32Power(PowerCalls& calls, std::function<HWND()> mainWindow);

    bool Shutdown(ShutdownMode mode) override;
    // Through the main window, as the system's own screen saver would send it.
    bool DisplayOff() override;

private:
    PowerCalls& calls_;
    std::function<HWND()> mainWindow_;
};

}  // namespace tavro::win32

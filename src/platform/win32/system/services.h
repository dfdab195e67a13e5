// Win32 implementations of the operating-system services and of the runtime operations that act on programs,
// files, audio and the clock. The window's runtime forwards to the free functions here.
#pragma once

#include <windows.h>
#undef DeleteFile

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"
#include "platform/win32/base/system_dll.h"

namespace tavro::win32 {

// The System port on Win32. `mainWindow` gives the main window's handle once it exists (for the tray balloon and
// turning the display off).
std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow);

// The raw power and display calls, gathered so that tests can put recorders in their place: nothing in a test may
// shut down, log off or turn off the display of the machine it runs on.
struct PowerCalls {
    bool (*enablePrivilege)(const wchar_t* name);  // on the process token
    BOOL (*exitWindows)(UINT flags, DWORD reason);
    BOOL (*suspend)(BOOLEAN hibernate, BOOLEAN force, BOOLEAN disableWakeEvents);
    LRESULT (*sendMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
// The real ones: ExitWindowsEx, SetSuspendState (powrprof, loaded when first used), SendMessageW.
PowerCalls RealPowerCalls();
// Standby's SetSuspendState, found through the system-DLL loader with `calls`.
using SuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
SuspendStateFn FindSuspendState(const LoaderCalls& calls);
std::unique_ptr<System> MakeWin32System(std::function<HWND()> mainWindow, const PowerCalls& power);

// The runtime's operations on programs, files, audio and the clock (see runtime.h for the rest).
bool Win32RunProgram(const std::string& commandLine, bool wait, int showMode);
bool Win32DeleteFile(const std::string& path);
bool Win32PlayMusic(int count, const std::string& file);
// How setting the clock from this process went: set, refused for want of the right to change it (a standard
// user's program, or one that User Account Control started with a filtered token), or failed otherwise.
enum class ClockAttempt { Set, NoRight, Failed };
// The wall-clock time as Windows' clock calls take it.
SYSTEMTIME AsSystemTime(const DateTime& t);
ClockAttempt Win32TrySetClock(const DateTime& t);
bool Win32SetSystemClock(const DateTime& t);  // Win32TrySetClock, set or not
// Starts `file` through the shell with `verb` ("runas": with the consent prompt) and `parameters`, the prompt owned
// by `owner`, and waits for it to end. Its exit code, or nothing when it did not start: missing, or refused at the
// prompt. It blocks: run it off the window's thread.
std::optional<unsigned long> Win32RunWithVerbAndWait(HWND owner, const std::wstring& verb, const std::wstring& file,
                                                     const std::wstring& parameters);
// Stops any music started by Win32PlayMusic; called when the program ends.
void Win32StopMusic();
// Milliseconds of a clock that never jumps; the runtime's MonotonicMs and the page's arrival stamp both read it.
std::int64_t Win32MonotonicMs();

}  // namespace tavro::win32

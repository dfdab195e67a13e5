// tavro-setclock.exe: moves this computer's clock by the milliseconds it is given, counted from the moment it runs.
// Windows starts programs without the right to change the clock (User Account Control gives even an
// administrator's programs a filtered token), so tavro.exe starts this one with the consent prompt for that one
// step. It shows nothing; its exit code says how it went (platform/win32/base/clock_change.h).
#include <windows.h>

#include "platform/win32/base/clock_change.h"
#include "platform/win32/system/privilege.h"

namespace {

// Run as administrator from a folder the user may write, this program must load no DLL from there: what it imports
// are DLLs that Windows always takes from the system folder, and every DLL loaded from here on (by Windows' own code
// too) is looked for there alone. Where Windows 7 lacks the loader update that brought that call, at least the
// current folder leaves the search.
void LoadDllsFromTheSystemFolderOnly() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto setDefault = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                                         reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                                   : nullptr;
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
}

unsigned long Run(int argc, wchar_t** argv) {
    using namespace tavro::win32;
    if (argc != 2) return kClockChangeRefused;
    const std::optional<std::int64_t> change = ParseClockChange(argv[1]);
    if (!change) return kClockChangeRefused;
    // The change counts from now: the moment the user allowed it.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::optional<SYSTEMTIME> target = ShiftedTime(now, *change);
    if (!target) return kClockChangeRefused;
    // Held but off by default, even in an elevated token.
    sys::EnablePrivilege(SE_SYSTEMTIME_NAME);
    return SetSystemTime(&*target) ? kClockChangeDone : kClockChangeNotSet;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    LoadDllsFromTheSystemFolderOnly();
    try {
        return static_cast<int>(Run(argc, argv));
    } catch (...) {
        return static_cast<int>(tavro::win32::kClockChangeNotSet);
    }
}

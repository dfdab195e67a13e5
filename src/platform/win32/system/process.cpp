/*
 * Ends processes by executable name: one Toolhelp snapshot of all processes is walked and each
 * matching entry is opened for termination and ended. Matching ignores case ordinally and also
 * accepts the name without its ".exe".
 */
#include "platform/win32/system/process.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include "core/text.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32::sys {

namespace {
// Ordinal comparison with case ignored: characters are upper-cased one by one, with no language
// rules.
bool SameNoCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool Matches(const std::wstring& exe, const std::wstring& wanted) {
    if (SameNoCase(exe, wanted)) return true;
    // Without an extension the name still means the program: "notepad" for "notepad.exe".
    const std::wstring_view bare = WithoutExe(exe);
    // Only when WithoutExe removed something; otherwise the first comparison already covered this
    // name.
    return bare.size() != exe.size() && SameNoCase(bare, wanted);
}
}  // namespace

bool KillProcessesNamed(const std::string& name) {
    const std::wstring wanted = Widen(name);
    if (wanted.empty()) return false;
    const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    const DWORD self = GetCurrentProcessId();
    bool ended = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        // Skips this process and process id 0.
        if (entry.th32ProcessID == self || entry.th32ProcessID == 0) continue;
        if (!Matches(entry.szExeFile, wanted)) continue;
        // A process this one may not open or end is passed over silently; the result is true only
        // if some other one was ended.
        const OwnedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (process && TerminateProcess(process.get(), 1)) ended = true;
    }
    return ended;
}

}  // namespace tavro::win32::sys

// The loader of Windows' own DLLs, with kernel32's loader calls played as each Windows has them: Windows 7 without
// the loader update (KB2533623) refuses the LOAD_LIBRARY_SEARCH_* flags, and standby must work there too.
#include "platform/win32/base/system_dll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/base/wide.h"
#include "platform/win32/system/power.h"

namespace {

using tavro::win32::LoaderCalls;

constexpr DWORD kSearchFlags = 0xFF00;  // every LOAD_LIBRARY_SEARCH_* flag

struct Loader {
    bool hasSearchFlags = false;  // what the loader says of itself
    bool refusesSearchFlags = false;
    std::vector<std::string> loads;  // "path flags"
} g_loader;

HMODULE NotLoadedYet(LPCWSTR) {
    return nullptr;
}
HMODULE RecordedLoad(LPCWSTR path, HANDLE, DWORD flags) {
    g_loader.loads.push_back(tavro::win32::Narrow(path) + " " + std::to_string(flags));
    if ((flags & kSearchFlags) && g_loader.refusesSearchFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadLibraryExW(path, nullptr, flags);
}
bool SaysItHasSearchFlags() {
    return g_loader.hasSearchFlags;
}
const LoaderCalls kRecorded{&NotLoadedYet, &RecordedLoad, &SaysItHasSearchFlags};

std::string SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return tavro::win32::Narrow(std::wstring(folder, n));
}

}  // namespace

TEST(SystemDll, StandbyFindsPowrprofByItsFullPathOnEveryLoader) {
    const std::string powrprof = SystemFolder() + "\\powrprof.dll";
    const std::string altered = powrprof + " " + std::to_string(LOAD_WITH_ALTERED_SEARCH_PATH);
    const std::string system32 = powrprof + " " + std::to_string(LOAD_LIBRARY_SEARCH_SYSTEM32);
    struct Case {
        const char* what;
        bool hasSearchFlags, refusesSearchFlags;
        std::vector<std::string> loads;
    } cases[] = {
        {"Windows 7 without the loader update", false, true, {altered}},
        {"Windows 8 and later, or 7 with the update", true, false, {system32}},
        {"a loader that claims the flags but refuses them", true, true, {system32, altered}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_loader = {c.hasSearchFlags, c.refusesSearchFlags, {}};
        EXPECT_NE(tavro::win32::FindSuspendState(kRecorded), nullptr);
        EXPECT_EQ(g_loader.loads, c.loads);
    }
}

TEST(SystemDll, OnlyBareFileNamesAreLoadedAndOnlyFromTheSystemFolder) {
    g_loader = {true, false, {}};
    for (const wchar_t* name : {L"", L"..\\powrprof.dll", L"C:\\Windows\\System32\\powrprof.dll", L"sub/powrprof.dll",
                                L"C:powrprof.dll", L".."}) {
        SCOPED_TRACE(tavro::win32::Narrow(name));
        EXPECT_EQ(tavro::win32::LoadSystemDll(name, kRecorded), nullptr);
    }
    EXPECT_EQ(tavro::win32::LoadSystemDll(nullptr, kRecorded), nullptr);
    EXPECT_TRUE(g_loader.loads.empty());

    // A DLL the system folder lacks: refused for that, not for the flags, so not tried again without them.
    g_loader = {true, false, {}};
    EXPECT_EQ(tavro::win32::SystemDllFunction(L"tavro-no-such.dll", "Anything", kRecorded), nullptr);
    EXPECT_EQ(g_loader.loads.size(), 1u);
    // The real loader finds what is there.
    EXPECT_NE(tavro::win32::SystemDllFunction(L"powrprof.dll", "SetSuspendState"), nullptr);
}

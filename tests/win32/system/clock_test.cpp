// Setting the clock: run only by the test runner with the right to change the host's clock dropped, so that the
// call can fail but never change anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/system/services.h"

namespace {

// Wine shows the Linux file system as drive Z:, and opens files in its wineserver: this reads the wineserver's
// rights, which the runner dropped too.
bool HostClockRightDropped(std::string& why) {
    std::ifstream status("Z:\\proc\\self\\status");
    if (!status) {
        why = "cannot read /proc/self/status";
        return false;
    }
    constexpr unsigned long long kSysTime = 1ULL << 25;
    std::string line;
    bool bounding = false, effective = false;
    while (std::getline(status, line)) {
        const auto value = [&] { return std::stoull(line.substr(line.find(':') + 1), nullptr, 16); };
        if (line.rfind("CapBnd:", 0) == 0) bounding = (value() & kSysTime) == 0;
        if (line.rfind("CapEff:", 0) == 0) effective = (value() & kSysTime) == 0;
    }
    if (!bounding || !effective) why = "CAP_SYS_TIME is still held";
    return bounding && effective;
}

std::int64_t Seconds(const SYSTEMTIME& st) {
    FILETIME f;
    SystemTimeToFileTime(&st, &f);
    return static_cast<std::int64_t>((std::uint64_t{f.dwHighDateTime} << 32 | f.dwLowDateTime) / 10000000ULL);
}

}  // namespace

TEST(SetSystemClock, FailsAndLeavesTheClockWithoutTheRight) {
    if (!std::getenv("TAVRO_CLOCK_RIGHT_DROPPED")) GTEST_SKIP() << "runs only through the runner that drops the right";
    std::string why;
    ASSERT_TRUE(HostClockRightDropped(why)) << why;  // never go on holding the right

    SYSTEMTIME before;
    GetLocalTime(&before);
    // An hour ahead, same minute and second.
    FILETIME f;
    SystemTimeToFileTime(&before, &f);
    ULARGE_INTEGER u{{f.dwLowDateTime, f.dwHighDateTime}};
    u.QuadPart += 3600ULL * 10000000ULL;
    f = {u.LowPart, u.HighPart};
    SYSTEMTIME later;
    FileTimeToSystemTime(&f, &later);
    const tavro::DateTime target{later.wYear, later.wMonth, later.wDay, later.wHour, later.wMinute, later.wSecond, 0};

    EXPECT_FALSE(tavro::win32::Win32SetSystemClock(target));
    SYSTEMTIME after;
    GetLocalTime(&after);
    EXPECT_LT(Seconds(after) - Seconds(before), 60);

    // Not a date at all: refused before reaching the system.
    EXPECT_FALSE(tavro::win32::Win32SetSystemClock(tavro::DateTime{2026, 13, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(tavro::win32::Win32SetSystemClock(tavro::DateTime{2026, 2, 30, 25, 0, 0, 0}));
}

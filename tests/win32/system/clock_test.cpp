// Setting the clock: run only by the test runner with the right to change the host's clock dropped, so that the
// call can fail but never change anything.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "host_clock_right.h"
#include "platform/win32/system/services.h"

namespace {

std::int64_t Seconds(const SYSTEMTIME& st) {
    FILETIME f;
    SystemTimeToFileTime(&st, &f);
    return static_cast<std::int64_t>((std::uint64_t{f.dwHighDateTime} << 32 | f.dwLowDateTime) / 10000000ULL);
}

}  // namespace

TEST(SetSystemClock, FailsAndLeavesTheClockWithoutTheRight) {
    if (!std::getenv("TAVRO_CLOCK_RIGHT_DROPPED")) GTEST_SKIP() << "runs only through the runner that drops the right";
    std::string why;
    ASSERT_TRUE(tavro::test::HostClockRightDropped(why)) << why;  // never go on holding the right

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

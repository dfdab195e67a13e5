// Setting the clock for real, from the program and through its helper: run only by the test runner with the right to
// change the host's clock dropped, so that a call can fail but never change anything. Wine sets nothing either: it
// accepts a time within half a second of now and refuses anything further for want of the right.
#include "platform/win32/system/clock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_clock_right.h"
#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"

using tavro::win32::kClockChangeDone;
using tavro::win32::kClockChangeNotSet;
using tavro::win32::kClockChangeRefused;

namespace {

bool RightDropped() {
    std::string why;
    const bool dropped = std::getenv("TAVRO_CLOCK_RIGHT_DROPPED") && tavro::test::HostClockRightDropped(why);
    if (!dropped && std::getenv("TAVRO_CLOCK_RIGHT_DROPPED")) ADD_FAILURE() << why;  // never go on holding the right
    return dropped;
}

std::wstring OwnDirectory() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L"\\/"));
}

// The helper beside this test program, as tavro.exe finds it beside itself.
std::wstring Helper() {
    return OwnDirectory() + L"\\" + tavro::win32::kClockHelperFile;
}

// Runs the helper with `arguments`, each quoted, and returns its exit code.
unsigned long RunHelper(const std::vector<std::wstring>& arguments) {
    std::wstring commandLine = L"\"" + Helper() + L"\"";
    for (const std::wstring& a : arguments) commandLine += L" \"" + a + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(Helper().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &child)) {
        ADD_FAILURE() << "the helper did not start: " << GetLastError();
        return ~0UL;
    }
    CloseHandle(child.hThread);
    const tavro::win32::OwnedHandle process(child.hProcess);
    DWORD code = ~0UL;
    EXPECT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
    GetExitCodeProcess(process.get(), &code);
    return code;
}

std::int64_t Seconds(const SYSTEMTIME& st) {
    FILETIME f;
    SystemTimeToFileTime(&st, &f);
    return static_cast<std::int64_t>((std::uint64_t{f.dwHighDateTime} << 32 | f.dwLowDateTime) / 10000000ULL);
}

}  // namespace

TEST(SetSystemClock, FailsAndLeavesTheClockWithoutTheRight) {
    if (!RightDropped()) GTEST_SKIP() << "runs only through the runner that drops the right";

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

    // Refused for want of the right: the one refusal that sends the change to the helper.
    tavro::win32::WindowsLocalClock local;
    EXPECT_EQ(local.Set(target), tavro::win32::ClockAttempt::NoRight);
    SYSTEMTIME after;
    GetLocalTime(&after);
    EXPECT_LT(Seconds(after) - Seconds(before), 60);

    // Not a date at all: refused before reaching the system, and no right would help.
    EXPECT_EQ(local.Set(tavro::DateTime{2026, 13, 1, 0, 0, 0, 0}), tavro::win32::ClockAttempt::Failed);
    EXPECT_EQ(local.Set(tavro::DateTime{2026, 2, 30, 25, 0, 0, 0}), tavro::win32::ClockAttempt::Failed);
}

TEST(SetSystemClock, TheHelperMovesTheClockWithinHalfASecondAndWineRefusesMore) {
    if (!RightDropped()) GTEST_SKIP() << "runs only through the runner that drops the right";
    struct Case {
        const wchar_t* change;
        unsigned long exit;
    } cases[] = {
        {L"0", kClockChangeDone},
        {L"200", kClockChangeDone},
        {L"-200", kClockChangeDone},
        {L"3600000", kClockChangeNotSet},
        {L"-86400000", kClockChangeNotSet},
        {L"3162240000000", kClockChangeNotSet},  // the largest change the helper takes: a hundred years of 366 days
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(tavro::win32::Narrow(c.change));
        EXPECT_EQ(RunHelper({c.change}), c.exit);
    }
}

TEST(SetSystemClock, TheHelperRefusesEveryArgumentTheProgramWouldNotWrite) {
    if (!RightDropped()) GTEST_SKIP() << "runs only through the runner that drops the right";
    const std::vector<std::vector<std::wstring>> refused = {
        {},
        {L""},
        {L"1", L"2"},
        {L"abc"},
        {L"+5"},
        {L"05"},
        {L"-0"},
        {L"-"},
        {L"1.5"},
        {L" 5"},
        {L"5 "},
        {L"1e3"},
        {L"0x10"},
        {L"\xFF11\xFF12"},   // full-width digits
        {L"3162240000001"},  // beyond the largest change
        {L"-3162240000001"},
        {L"99999999999999999999"},
    };
    for (const std::vector<std::wstring>& arguments : refused) {
        SCOPED_TRACE(arguments.empty() ? "no argument" : tavro::win32::Narrow(arguments[0]));
        EXPECT_EQ(RunHelper(arguments), kClockChangeRefused);
    }
}

// The clock's whole road with the real shell: its own try refused for want of the right, the helper started with
// "runas", its answer taken.
TEST(SetSystemClock, TheClockStartsTheHelperWithRunasAndTakesItsAnswer) {
    if (!RightDropped()) GTEST_SKIP() << "runs only through the runner that drops the right";
    // Windows' own local clock, but for its answer to a setting: no right, as under User Account Control.
    class NoRightHere final : public tavro::win32::LocalClock {
    public:
        tavro::DateTime Now() override { return real_.Now(); }
        tavro::win32::ClockAttempt Set(const tavro::DateTime&) override { return tavro::win32::ClockAttempt::NoRight; }

    private:
        tavro::win32::WindowsLocalClock real_;
    } local;
    tavro::win32::ConsentPromptStart prompt([] { return HWND{}; });
    tavro::win32::Win32Clock clock(local, prompt, Helper());
    EXPECT_TRUE(clock.Set(tavro::AddMilliseconds(clock.Now(), 100)));
    EXPECT_FALSE(clock.Set(tavro::AddMilliseconds(clock.Now(), 3600 * 1000)));
}

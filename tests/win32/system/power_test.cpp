// The power and display calls, with recorders in place of the real ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/system/services.h"

using tavro::win32::MakeWin32System;
using tavro::win32::PowerCalls;
using tavro::win32::RealPowerCalls;

namespace {

std::vector<std::string> g_calls;

bool RecordPrivilege(const wchar_t* name) {
    g_calls.push_back(std::wstring(name) == SE_SHUTDOWN_NAME ? "privilege shutdown" : "privilege other");
    return true;
}
BOOL RecordExit(UINT flags, DWORD) {
    g_calls.push_back("exit " + std::to_string(flags));
    return TRUE;
}
BOOL RecordSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wake) {
    g_calls.push_back("suspend " + std::to_string(hibernate) + std::to_string(force) + std::to_string(wake));
    return TRUE;
}
HWND g_sentTo = nullptr;
LRESULT RecordSend(HWND window, UINT message, WPARAM w, LPARAM l) {
    g_sentTo = window;
    g_calls.push_back("send " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
    return 0;
}
const PowerCalls kRecorders{&RecordPrivilege, &RecordExit, &RecordSuspend, &RecordSend};

const HWND kMain = reinterpret_cast<HWND>(0x1234);

}  // namespace

TEST(Power, ModesMapToTheirCallsAfterThePrivilege) {
    const std::string monitorOff =
        "send " + std::to_string(WM_SYSCOMMAND) + " " + std::to_string(SC_MONITORPOWER) + " 2";
    struct Case {
        int mode;
        bool force;
        std::vector<std::string> calls;
    } cases[] = {
        {1, true, {"privilege shutdown", "exit " + std::to_string(EWX_POWEROFF | EWX_FORCE)}},
        {2, true, {"privilege shutdown", "exit " + std::to_string(EWX_REBOOT | EWX_FORCE)}},
        {3, true, {"privilege shutdown", "exit " + std::to_string(EWX_LOGOFF | EWX_FORCE)}},
        {4, true, {"privilege shutdown", "suspend 010"}},
        {1, false, {"privilege shutdown", "exit " + std::to_string(EWX_POWEROFF)}},
        {4, false, {"privilege shutdown", "suspend 000"}},
        // Out of the modes' range: nothing beyond the privilege.
        {0, true, {"privilege shutdown"}},
        {5, true, {"privilege shutdown"}},
    };
    auto system = MakeWin32System([] { return kMain; }, kRecorders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_calls.clear();
        const bool issued = system->ShutdownSystem(static_cast<tavro::ShutdownMode>(c.mode), c.force);
        EXPECT_EQ(g_calls, c.calls);
        EXPECT_EQ(issued, c.calls.size() == 2);
    }
}

TEST(Power, DisplayAndMonitorOffGoToTheMainWindow) {
    const std::string monitorOff =
        "send " + std::to_string(WM_SYSCOMMAND) + " " + std::to_string(SC_MONITORPOWER) + " 2";
    auto system = MakeWin32System([] { return kMain; }, kRecorders);
    auto none = MakeWin32System([] { return HWND{}; }, kRecorders);
    for (bool (tavro::System::*off)() : {&tavro::System::DisplayOff, &tavro::System::MonitorOff}) {
        g_calls.clear();
        g_sentTo = nullptr;
        EXPECT_TRUE(((*system).*off)());
        EXPECT_EQ(g_calls, std::vector<std::string>{monitorOff});
        EXPECT_EQ(g_sentTo, kMain);

        // No window yet: nothing is sent anywhere (a null window would broadcast nothing useful).
        g_calls.clear();
        EXPECT_FALSE(((*none).*off)());
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST(Power, TheRealCallsAreLinkedIn) {
    // Taken, never called.
    const PowerCalls real = RealPowerCalls();
    EXPECT_NE(real.enablePrivilege, nullptr);
    EXPECT_NE(real.exitWindows, nullptr);
    EXPECT_NE(real.suspend, nullptr);
    EXPECT_NE(real.sendMessage, nullptr);
    EXPECT_NE(real.exitWindows, kRecorders.exitWindows);
}

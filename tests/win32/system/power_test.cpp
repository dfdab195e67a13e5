// The power and display calls, with recorders in place of the real ones.
#include "platform/win32/system/power.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tavro::win32::PowerCalls;
using tavro::win32::Win32Power;

namespace {

// RecordingCalls turns each PowerCalls entry into one text appended to calls, so a test can
// compare the whole sequence in order. Every call reports success, so any failure the tests see
// comes from Win32Power's own choices.
class RecordingCalls final : public PowerCalls {
public:
    std::vector<std::string> calls;
    HWND sentTo = nullptr;

    bool EnablePrivilege(const wchar_t* name) override {
        // Only the shutdown privilege's name is told apart. Any other name records "privilege
        // other", which no expected list contains.
        calls.push_back(std::wstring(name) == SE_SHUTDOWN_NAME ? "privilege shutdown" : "privilege other");
        return true;
    }
    BOOL Exit(UINT flags, DWORD) override {
        calls.push_back("exit " + std::to_string(flags));
        return TRUE;
    }
    BOOL Suspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wake) override {
        // The three flags are joined without separators: hibernate 0, force 1, wake 0 gives
        // "suspend 010", the text expected for mode 4.
        calls.push_back("suspend " + std::to_string(hibernate) + std::to_string(force) + std::to_string(wake));
        return TRUE;
    }
    LRESULT Send(HWND window, UINT message, WPARAM w, LPARAM l) override {
        sentTo = window;
        calls.push_back("send " + std::to_string(message) + " " + std::to_string(w) + " " + std::to_string(l));
        return 0;
    }
};

// This handle is only compared with sentTo and is never used as a window.
const HWND kMain = reinterpret_cast<HWND>(0x1234);

}  // namespace

// Forced, every one: a program that would hold the shutdown up is ended.
TEST(Power, ModesMapToTheirCallsAfterThePrivilege) {
    struct Case {
        int mode;
        std::vector<std::string> calls;
    } cases[] = {
        {1, {"privilege shutdown", "exit " + std::to_string(EWX_POWEROFF | EWX_FORCE)}},
        {2, {"privilege shutdown", "exit " + std::to_string(EWX_REBOOT | EWX_FORCE)}},
        {3, {"privilege shutdown", "exit " + std::to_string(EWX_LOGOFF | EWX_FORCE)}},
        {4, {"privilege shutdown", "suspend 010"}},
        // Out of the modes' range: nothing beyond the privilege.
        {0, {"privilege shutdown"}},
        {5, {"privilege shutdown"}},
    };
    RecordingCalls calls;
    Win32Power power(calls, [] { return kMain; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Cleared for each case so that every case sees only its own calls.
        calls.calls.clear();
        const bool issued = power.Shutdown(static_cast<tavro::ShutdownMode>(c.mode));
        EXPECT_EQ(calls.calls, c.calls);
        // Shutdown must report true exactly when a second call followed the privilege. For modes 1
        // to 4 the list has two entries, so true is expected; for mode 0 or 5 it has one, so false
        // is expected.
        EXPECT_EQ(issued, c.calls.size() == 2);
    }
}

TEST(Power, TheDisplayGoesOffThroughTheMainWindow) {
    // For SC_MONITORPOWER an lParam of 2 turns the display off.
    const std::string monitorOff =
        "send " + std::to_string(WM_SYSCOMMAND) + " " + std::to_string(SC_MONITORPOWER) + " 2";
    RecordingCalls calls;
    EXPECT_TRUE(Win32Power(calls, [] { return kMain; }).DisplayOff());
    EXPECT_EQ(calls.calls, std::vector<std::string>{monitorOff});
    // The message must go to the handle the callable returned, not to any other window.
    EXPECT_EQ(calls.sentTo, kMain);

    // No window yet: nothing is sent anywhere (a null window would broadcast nothing useful).
    calls.calls.clear();
    // A callable that returns a null HWND makes DisplayOff fail before any Send is made.
    EXPECT_FALSE(Win32Power(calls, [] { return HWND{}; }).DisplayOff());
    EXPECT_TRUE(calls.calls.empty());
}

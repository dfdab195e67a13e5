// Setting the clock through the runtime: tried from the program first, and only when that lacks the right, the
// helper beside the program started with the consent prompt. Both steps are recorders here, so nothing reaches
// this machine's clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/base/clock_change.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/runtime.h"

namespace tavro::test {
namespace {

using win32::ClockAttempt;

constexpr DateTime kNow{2026, 12, 31, 23, 59, 30, 500};

struct Start {
    std::wstring verb, file, parameters;
    DWORD thread;
};

class ClockElevation : public ::testing::Test {
protected:
    // The runtime with this test's clock, its answer from setting the clock here, and its helper's exit code
    // (nothing: it did not start, as after a "no" at the prompt).
    win32::Win32Runtime Runtime(ClockAttempt here, std::optional<unsigned long> helperExit) {
        win32::RuntimeHooks actions;
        actions.now = [] { return kNow; };
        actions.setClockHere = [this, here](const DateTime& t) {
            setHere.push_back(t);
            return here;
        };
        actions.runWithVerb = [this, helperExit](const std::wstring& verb, const std::wstring& file,
                                                 const std::wstring& parameters) {
            starts.push_back({verb, file, parameters, GetCurrentThreadId()});
            return helperExit;
        };
        return win32::Win32Runtime(std::move(actions));
    }

    std::vector<DateTime> setHere;
    std::vector<Start> starts;
};

TEST_F(ClockElevation, OnlyAWantOfTheRightStartsTheHelperAndItsAnswerDecides) {
    const DateTime target{2027, 1, 1, 0, 0, 1, 0};
    struct Case {
        const char* what;
        ClockAttempt here;
        std::optional<unsigned long> helperExit;
        bool set;
        bool helperStarted;
    } cases[] = {
        {"set from the program", ClockAttempt::Set, win32::kClockChangeDone, true, false},
        {"failed for another reason", ClockAttempt::Failed, win32::kClockChangeDone, false, false},
        {"no right, the helper sets it", ClockAttempt::NoRight, win32::kClockChangeDone, true, true},
        {"no right, refused at the prompt", ClockAttempt::NoRight, std::nullopt, false, true},
        {"no right, Windows refuses the helper too", ClockAttempt::NoRight, win32::kClockChangeNotSet, false, true},
        {"no right, the helper refuses its argument", ClockAttempt::NoRight, win32::kClockChangeRefused, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setHere.clear();
        starts.clear();
        win32::Win32Runtime runtime = Runtime(c.here, c.helperExit);
        EXPECT_EQ(runtime.SetSystemClock(target), c.set);
        ASSERT_EQ(setHere.size(), 1u) << "always tried from the program first";
        EXPECT_EQ(setHere[0], target);
        EXPECT_EQ(starts.size(), c.helperStarted ? 1u : 0u);
    }
}

TEST_F(ClockElevation, TheHelperBesideTheProgramGetsTheChangeFromNowWithTheConsentPrompt) {
    struct Case {
        DateTime target;
        const wchar_t* change;
    } cases[] = {
        {{2027, 1, 1, 0, 1, 0, 750}, L"90250"},          // into the next year
        {{2026, 12, 31, 22, 59, 30, 500}, L"-3600000"},  // an hour back
        {{2026, 12, 31, 23, 59, 30, 500}, L"0"},
        {{2016, 12, 31, 23, 59, 30, 500}, L"-315532800000"},  // ten years back, two leap days among them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::Narrow(c.change));
        starts.clear();
        win32::Win32Runtime runtime = Runtime(ClockAttempt::NoRight, win32::kClockChangeDone);
        EXPECT_TRUE(runtime.SetSystemClock(c.target));
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].verb, L"runas");
        EXPECT_EQ(starts[0].file, win32::Widen(runtime.ProgramDirectory()) + L"\\tavro-setclock.exe");
        EXPECT_EQ(starts[0].parameters, c.change);
    }
}

TEST_F(ClockElevation, AChangeTheHelperWouldRefuseNeverReachesThePrompt) {
    for (const DateTime& target : {DateTime{2127, 12, 31, 23, 59, 30, 500}, DateTime{1925, 12, 31, 23, 59, 30, 500},
                                   DateTime{2026, 13, 1, 0, 0, 0, 0}, DateTime{2026, 2, 29, 0, 0, 0, 0}}) {
        SCOPED_TRACE(target.year);
        starts.clear();
        win32::Win32Runtime runtime = Runtime(ClockAttempt::NoRight, win32::kClockChangeDone);
        EXPECT_FALSE(runtime.SetSystemClock(target));
        EXPECT_TRUE(starts.empty());
    }
}

// A window of this thread, counting what reaches it.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        SetEvent(reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_USERDATA)));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(ClockElevation, TheWindowGoesOnHandlingItsMessagesWhileThePromptAndTheHelperRun) {
    const win32::OwnedHandle handled(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TavroClockWaitTest";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handled.get()));

    win32::RuntimeHooks actions;
    actions.now = [] { return kNow; };
    actions.setClockHere = [](const DateTime&) { return ClockAttempt::NoRight; };
    // The helper ends only once a message sent to the window meanwhile has been handled: a wait that held the
    // window's thread still would never see it (and fail after the bound).
    DWORD helperThread = 0;
    actions.runWithVerb = [&](const std::wstring&, const std::wstring&, const std::wstring&) {
        helperThread = GetCurrentThreadId();
        PostMessageW(window, WM_APP, 0, 0);
        const bool seen = WaitForSingleObject(handled.get(), 20000) == WAIT_OBJECT_0;
        return std::optional<unsigned long>(seen ? win32::kClockChangeDone : win32::kClockChangeNotSet);
    };
    win32::Win32Runtime runtime(std::move(actions));
    EXPECT_TRUE(runtime.SetSystemClock(DateTime{2027, 1, 1, 0, 0, 0, 0}));
    EXPECT_NE(helperThread, GetCurrentThreadId()) << "the prompt and the wait run off the window's thread";
    DestroyWindow(window);
}

}  // namespace
}  // namespace tavro::test

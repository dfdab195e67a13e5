// The real window, end to end: messages in, controls, settings file, registry and recorded system actions out.
// clang-format off
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>
// clang-format on
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "control_names.h"
#include "core/layout.h"
#include "harness.h"
#include "platform/win32/base/wide.h"
#include "platform/win32/system/tray.h"
#include "settings/settings_file.h"

namespace tavro::test {
namespace {

// Each test starts the real window over a RecordingComputer and a TestClock, so system actions are
// recorded instead of carried out and time moves only when the test sets it.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the body, so without a display no window is made and the
        // machine state is left as it was.
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (DISPLAY is empty): the window tests need one";
        ResetMachineState();
    }
    void TearDown() override {
        // Order matters: the running app is destroyed first, and only then is the state it wrote
        // cleared.
        app.reset();
        ResetMachineState();
    }
    // EXPECT rather than ASSERT so the helper still returns the app; the reference stays valid
    // until app is reset or replaced.
    RunningApp& Start() {
        app = std::make_unique<RunningApp>(system, clock);
        EXPECT_TRUE(app->Started());
        return *app;
    }
    // Presses Save and answers its confirmation.
    void Save() {
        // An ASSERT that fails in this void helper returns only from Save, and the calling test
        // goes on.
        app->Click(Ctl::SaveButton);
        HWND box = WaitForWindow(L"#32770", "提示");
        ASSERT_NE(box, nullptr) << "no confirmation after Save";
        EXPECT_EQ(MessageBoxText(box), "您的设置已经生效,最小化到托盘!");
        ASSERT_TRUE(PressOk(box));
    }
    std::size_t Count(const std::string& action) {
        std::size_t n = 0;
        // Only exact matches count, argument included: "ShutdownSystem(1)" is counted,
        // "ShutdownSystem(2)" is not.
        for (const std::string& a : system.Actions()) n += a == action;
        return n;
    }
    // Waits until everything posted to the window so far has been handled.
    void Drain() {
        std::atomic<bool> done{false};
        // The call is posted after everything already posted, and posted messages are taken in
        // order, so once done turns true every earlier post has been handled; done is atomic
        // because the window sets it and this thread reads it.
        app->PostCall([&](win32::MainWindow&) { done = true; });
        ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    }

    RecordingComputer system;
    // The captions below start from this moment, "2026-12-13 09:05:07".
    TestClock clock{At(2026, 12, 13, 9, 5, 7)};  // a Sunday
    std::unique_ptr<RunningApp> app;
};

// The order is year, month, day, hour, minute, the same as the shown and target arrays that the
// tests index in step with it.
const Ctl kTargetBoxes[] = {Ctl::TargetYear, Ctl::TargetMonth, Ctl::TargetDay, Ctl::TargetHour, Ctl::TargetMinute};
const Ctl kOptions[] = {Ctl::MinimiseToTray, Ctl::SyncTime, Ctl::Reminder, Ctl::StartWithSession};

TEST_F(MainWindowTest, FirstStartWritesTheTimeKeysAndTheClockRuns) {
    RunningApp& w = Start();
    // With no settings file, the first start writes only the five time keys from the clock,
    // unpadded: "hour=9", not "09".
    EXPECT_EQ(ReadBytes(SettingsPath()), "[config]\r\nyears=2026\r\nmonth=12\r\nday=13\r\nhour=9\r\nmin=5\r\n");
    const char* shown[] = {"2026", "12", "13", "9", "5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Text(kTargetBoxes[i]), shown[i]) << ControlName(kTargetBoxes[i]);
    for (Ctl c : kOptions) EXPECT_EQ(w.Get(c, Prop::Ticked), 0) << ControlName(c);
    EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1);
    // A period of 0 means the timer is not armed.
    EXPECT_EQ(w.Get(Ctl::ScheduleTimer, Prop::Period), 0) << "start-up arms no schedule";
    EXPECT_EQ(w.Get(Ctl::ReminderTimer, Prop::Period), 0);
    EXPECT_EQ(w.Get(Ctl::ClockTimer, Prop::Period), 1000);
    EXPECT_EQ(w.Text(Ctl::TaskKind), "选择方式");
    // -1 means nothing is selected; the box still shows the caption text.
    EXPECT_EQ(w.Get(Ctl::TaskKind, Prop::SelectedIndex), -1);
    EXPECT_EQ(w.Text(Ctl::ComputerName), "TESTPC");
    EXPECT_EQ(w.Text(Ctl::MemorySize), "2048MB");

    // Tick drives the clock timer by hand; the caption pads hour and seconds ("09:05:07"), unlike
    // the settings file.
    w.Tick(Ctl::ClockTimer);
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-13 09:05:07  星期天"; }))
        << w.Text(Ctl::ClockLine);
    // Latency and CPU load come from the recording computer through the same tick.
    EXPECT_EQ(w.Text(Ctl::Latency), " 12 毫秒");
    EXPECT_EQ(w.Get(Ctl::CpuLoadBar, Prop::Position), 37);

    // The timer's own ticks, with nothing posted.
    clock.Set(At(2026, 12, 14, 0, 0, 1));
    // Nothing is ticked by hand here: the 1000 ms clock timer fires by itself and picks up the
    // clock moved to the next day, a Monday.
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-14 00:00:01  星期一"; }))
        << w.Text(Ctl::ClockLine);
    EXPECT_TRUE(system.Actions().empty()) << "start-up must carry out nothing";

    // ProcessPendingEvents lets the timer's next tick run, and leaves a queued click for later.
    std::string caption, minute;
    // Call runs the lambda on the window's side; inside it the click is posted, and
    // ProcessPendingEvents is pumped until the timer has shown 00:00:02.
    w.Call([&](win32::MainWindow& m) {
        clock.Set(At(2026, 12, 14, 0, 0, 2));
        w.Click(Ctl::NowButton);  // "默认": the current minute into the boxes
        WaitUntil([&] {
            m.ProcessPendingEvents();
            return m.GetText(Ctl::ClockLine) == "2026-12-14 00:00:02  星期一";
        });
        caption = m.GetText(Ctl::ClockLine);
        minute = m.GetText(Ctl::TargetDay);
    });
    EXPECT_EQ(caption, "2026-12-14 00:00:02  星期一");
    // The variable minute holds TargetDay's text; still "13" proves ProcessPendingEvents ran the
    // timer but held back the queued click.
    EXPECT_EQ(minute, "13") << "the click ran in the middle of the caller";
    // Once Call returns, the held click runs and fills the boxes from 2026-12-14.
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::TargetDay) == "14"; })) << "the click runs once the caller is done";
}

// The window ticks from its own system timers alone: a WM_TIMER that another program posts to it runs nothing.
TEST_F(MainWindowTest, PostedTimerMessagesRunNoTick) {
    RunningApp& w = Start();
    // The clock's own timer an hour off: within the test nothing but a post could tick it.
    w.Set(Ctl::ClockTimer, Prop::Period, std::int64_t{3600000});
    w.Tick(Ctl::ClockTimer);
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-13 09:05:07  星期天"; }))
        << w.Text(Ctl::ClockLine);

    clock.Set(At(2026, 12, 13, 9, 5, 8));
    // A spread of ids, small and large, so that no id a posted WM_TIMER could carry ticks the
    // clock.
    for (UINT_PTR id : {0, 1, 2, 3, 4, 0x100, 0x104, 0xFFFF}) PostMessageW(w.Handle(), WM_TIMER, id, 0);
    // Drain guarantees all eight posts were handled before the caption is read; it must still show
    // :07 although the clock says :08.
    Drain();
    EXPECT_EQ(w.Text(Ctl::ClockLine), "2026-12-13 09:05:07  星期天");

    w.Tick(Ctl::ClockTimer);  // the test program's own way still ticks
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-13 09:05:08  星期天"; }))
        << w.Text(Ctl::ClockLine);
}

TEST_F(MainWindowTest, DefaultThenSaveFiresAtTheNextTickOnceAndStoresEverything) {
    RunningApp& w = Start();
    w.Set(Ctl::PowerOff, Prop::Ticked, std::int64_t{1});
    w.Set(Ctl::TaskPath, Prop::Text, std::string("left over"));
    // Choosing a kind clears the path box, so "left over" must be gone before the real path is
    // typed.
    w.Select(Ctl::TaskKind, 1);  // 运行程序
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath).empty(); }));
    w.Set(Ctl::TaskPath, Prop::Text, std::string("D:\\音乐\\歌.exe"));
    w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{1});

    // "默认" at 10:41:03 fills the boxes with hour 10, minute 41; Save at 10:41:30 falls in that
    // same minute, so the schedule matches at once.
    clock.Set(At(2026, 12, 13, 10, 41, 3));
    w.Click(Ctl::NowButton);
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TargetHour) == "10" && w.Text(Ctl::TargetMinute) == "41"; }));
    EXPECT_TRUE(system.Actions().empty()) << "默认 stores and arms nothing";
    clock.Set(At(2026, 12, 13, 10, 41, 30));  // still the same minute
    Save();

    // After the match the schedule timer goes back to period 0, and both the power-off and the
    // program run are recorded once each.
    EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::ScheduleTimer, Prop::Period) == 0; })) << "the match disarms";
    EXPECT_EQ(Count("ShutdownSystem(1)"), 1u);
    EXPECT_EQ(Count("RunProgram(D:\\音乐\\歌.exe)"), 1u);
    w.Tick(Ctl::ScheduleTimer);
    Drain();
    // A further hand tick after disarming adds no second shutdown.
    EXPECT_EQ(Count("ShutdownSystem(1)"), 1u) << "a disarmed schedule never fires again";

    // Sixteen keys in Save's order, GBK, CRLF.
    EXPECT_EQ(ReadBytes(SettingsPath()),
              "[config]\r\nyears=2026\r\nmonth=12\r\nday=13\r\nhour=10\r\nmin=41\r\n"
              "path=D:\\\xD2\xF4\xC0\xD6\\\xB8\xE8.exe\r\n"
              "zxh=0\r\ntongbu=0\r\nTishi=0\r\nrun=1\r\n"
              "Guanji=1\r\nreboot=0\r\nZhuxiao=0\r\nDaiji=0\r\nXianshiqi=0\r\nJs=0\r\n");
    // The autostart value is the quoted full path of tavro.exe in the test directory.
    EXPECT_EQ(AutostartValue().value_or(L"(absent)"), L"\"" + win32::Widen(TestDirectory()) + L"\\tavro.exe\"");

    w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{0});
    Save();
    // WaitUntil is needed because the value is removed after the confirmation is answered, not
    // before Save returns.
    EXPECT_TRUE(WaitUntil([] { return !AutostartValue(); })) << "a Save without 选择框4 removes the value";
}

// The file writes "min=05" and "Tishi=01": the boxes show the text as written, and "01" still
// counts as ticked.
TEST_F(MainWindowTest, RestoresAtStartAndHidesToTheTrayOnClose) {
    WriteBytes(SettingsPath(),
               "[config]\r\nyears=2027\r\nmonth=1\r\nday=2\r\nhour=3\r\nmin=05\r\npath=D:\\\xD2\xF4\xC0\xD6\r\n"
               "zxh=1\r\ntongbu=1\r\nTishi=01\r\nrun=1\r\nGuanji=1\r\n");
    RunningApp& w = Start();
    const char* shown[] = {"2027", "1", "2", "3", "05"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Text(kTargetBoxes[i]), shown[i]) << ControlName(kTargetBoxes[i]);
    EXPECT_EQ(w.Text(Ctl::TaskPath), "D:\\音乐");
    for (Ctl c : kOptions) EXPECT_EQ(w.Get(c, Prop::Ticked), 1) << ControlName(c);
    EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1) << "a ticked 选择框5 still shows the window at start";
    // Restoring a target arms nothing; only Save arms the schedule.
    EXPECT_EQ(w.Get(Ctl::ScheduleTimer, Prop::Period), 0) << "nothing is armed until Save";

    w.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; }));
    // With 选择框5 ticked, closing hides the window while the process runs on.
    EXPECT_FALSE(w.Ended()) << "closing with 选择框5 ticked only hides";
    w.Menu(Ctl::ShowItem);
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 1; }));
    EXPECT_EQ(w.Text(Ctl::TargetMinute), "05");
    EXPECT_EQ(w.Get(Ctl::MinimiseToTray, Prop::Ticked), 1);
    EXPECT_EQ(w.Get(Ctl::ClockTimer, Prop::Period), 1000);
    // A second 选项 while shown must not toggle the window back to hidden.
    w.Menu(Ctl::ShowItem);  // while shown: nothing changes
    Drain();
    EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1);

    w.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; }));
    w.Menu(Ctl::ExitItem);
    // The tray menu's 退出 still ends the program when the window is hidden; and no system action
    // was carried out along the way.
    EXPECT_TRUE(w.WaitEnded()) << "退出 ends the program also while hidden";
    EXPECT_TRUE(system.Actions().empty());
}

// Without a settings file 选择框5 starts unticked, so a close ends the program.
TEST_F(MainWindowTest, CloseWithoutMinimiseEndsTheProgram) {
    RunningApp& w = Start();
    w.Close();
    EXPECT_TRUE(w.WaitEnded());
}

// The user saves a new path, and while the confirmation is open something asks the program to go away.
class EventsDuringSave : public MainWindowTest {
protected:
    // Before Save: path C:\a.exe, minute 4, reboot ticked, PowerOff not.
    static constexpr char kBefore[] =
        "[config]\r\nyears=2027\r\nmonth=1\r\nday=2\r\nhour=3\r\nmin=4\r\npath=C:\\a.exe\r\nzxh=0\r\n"
        "tongbu=0\r\nTishi=0\r\nrun=1\r\nGuanji=0\r\nreboot=1\r\nZhuxiao=0\r\nDaiji=0\r\nXianshiqi=0\r\nJs=0\r\n";

    // Starts over the file above with the autostart value in place, types a new path and target minute and
    // presses Save; returns the open confirmation.
    HWND SaveAndHoldTheConfirmation() {
        WriteBytes(SettingsPath(), kBefore);
        HKEY key;
        // If the Run key cannot be opened the value is not written, and the later autostart
        // expectations fail.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
            const std::wstring value = Autostart();
            RegSetValueExW(key, L"tavro", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
        RunningApp& w = Start();
        EXPECT_EQ(w.Text(Ctl::TaskPath), "C:\\a.exe");
        // Both the old path and the ticked autostart option come back from the start state set up
        // above.
        EXPECT_EQ(w.Get(Ctl::StartWithSession, Prop::Ticked), 1);
        w.Set(Ctl::TaskPath, Prop::Text, std::string("C:\\b.exe"));
        w.Set(Ctl::TargetMinute, Prop::Text, std::string("5"));
        w.Set(Ctl::PowerOff, Prop::Ticked, std::int64_t{1});
        w.Click(Ctl::SaveButton);
        // Save has been clicked but its confirmation is left open; the caller decides what happens
        // while it waits.
        return WaitForWindow(L"#32770", "提示");
    }
    std::wstring Autostart() { return L"\"" + win32::Widen(TestDirectory()) + L"\\tavro.exe\""; }
    // Reads the file again from disk on each call, so it shows what is written at that moment.
    std::string Key(const char* key) { return SettingsFile(SettingsPath()).Read(key); }
};

TEST_F(EventsDuringSave, CloseAndExitWaitForSaveAndLoseNothing) {
    struct Row {
        const char* name;
        std::function<void(RunningApp&)> event;
    };
    const Row rows[] = {
        {"close request", [](RunningApp& w) { w.Close(); }},
        {"退出 from the tray menu", [](RunningApp& w) { w.Menu(Ctl::ExitItem); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HWND box = SaveAndHoldTheConfirmation();
        ASSERT_NE(box, nullptr);
        // The event comes in while Save's confirmation is open.
        r.event(*app);
        // Whatever it asked for waits: the box stays, the program runs on.
        std::atomic<bool> handled{false};
        // Posted after the event, so when handled turns true the event has been taken in, yet the
        // box is still open and the program still runs.
        app->PostCall([&](win32::MainWindow&) { handled = true; });
        ASSERT_TRUE(WaitUntil([&] { return handled.load(); }));
        EXPECT_TRUE(IsWindow(box));
        EXPECT_FALSE(app->Ended());

        ASSERT_TRUE(PressOk(box));
        // The close or exit is carried out only after OK; the file then holds everything typed
        // before Save.
        EXPECT_TRUE(app->WaitEnded()) << "carried out once Save was done";
        EXPECT_EQ(Key("path"), "C:\\b.exe");
        EXPECT_EQ(Key("min"), "5");
        EXPECT_EQ(Key("run"), "1");
        EXPECT_EQ(Key("Guanji"), "1");
        // reboot goes from 1 to 0 in this Save, with PowerOff ticked.
        EXPECT_EQ(Key("reboot"), "0");
        EXPECT_EQ(AutostartValue().value_or(L"(absent)"), Autostart());
        EXPECT_EQ(app->DestroyedControlUses(), 0);
        // Each row starts over: the app goes and the state is reset, since the next row writes the
        // file and starts a new app.
        app.reset();
        ResetMachineState();
    }
}

TEST_F(EventsDuringSave, EndOfTheSessionEndsAtOnceAndKeepsWhatSaveHadWritten) {
    HWND box = SaveAndHoldTheConfirmation();
    ASSERT_NE(box, nullptr);
    // WM_QUERYENDSESSION returns TRUE even with the confirmation open, and WM_ENDSESSION then ends
    // the program without waiting for OK.
    EXPECT_EQ(SendMessageW(app->Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(app->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(app->WaitEnded());
    EXPECT_FALSE(IsWindow(box));

    // The target had been written before the box; nothing after it, from a window being torn down.
    EXPECT_EQ(Key("min"), "5");
    // The target minute is already written but the path and reboot keep their old values, so Save
    // writes the target before the box and the rest only after OK.
    EXPECT_EQ(Key("path"), "C:\\a.exe");
    EXPECT_EQ(Key("run"), "1");
    EXPECT_EQ(Key("reboot"), "1");
    EXPECT_EQ(AutostartValue().value_or(L"(absent)"), Autostart());
    EXPECT_EQ(app->DestroyedControlUses(), 0);
}

TEST_F(EventsDuringSave, TheWindowTakesNoInputAndTheTrayIconBringsTheBoxForward) {
    HWND box = SaveAndHoldTheConfirmation();
    ASSERT_NE(box, nullptr);
    RunningApp& w = *app;
    // Posted while the box is open; if it were only held back it would set hour 9 after OK.
    w.Click(Ctl::NowButton);  // "默认" would put the current minute into the boxes
    PostMessageW(w.Handle(), win32::kTrayCallbackMessage, 0, MAKELPARAM(NIN_SELECT, win32::kTrayIconId));
    std::atomic<bool> handled{false};
    w.PostCall([&](win32::MainWindow&) { handled = true; });
    ASSERT_TRUE(WaitUntil([&] { return handled.load(); }));
    // A 300 ms wait for a menu window: the tray click opens none while Save waits.
    EXPECT_EQ(WaitForWindow(L"#32768", "", 300), nullptr) << "no tray menu while Save waits";
    EXPECT_TRUE(IsWindow(box));
    ASSERT_TRUE(PressOk(box));
    Drain();
    EXPECT_EQ(w.Text(Ctl::TargetMinute), "5") << "the click was refused, not held back";
    // Hour 3 and minute 5 are the values saved before the box, not the clock's 09:05, so the click
    // was dropped.
    EXPECT_EQ(w.Text(Ctl::TargetHour), "3");
}

TEST_F(MainWindowTest, AutostartWithoutTheRightToTheLocalMachineGoesUnderTheCurrentUser) {
    const std::wstring value = L"\"" + win32::Widen(TestDirectory()) + L"\\tavro.exe\"";
    {
        // While refused lives, the local machine's Run key cannot be written, so the value has to
        // go under the current user.
        MachineRunKeyRefused refused;
        ASSERT_TRUE(refused.refused());
        RunningApp& w = Start();
        w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{1});
        Save();
        EXPECT_TRUE(WaitUntil([&] { return AutostartValue(HKEY_CURRENT_USER).has_value(); }));
        EXPECT_EQ(AutostartValue(HKEY_CURRENT_USER).value_or(L"(absent)"), value);
        // Nothing lands under the local machine while the right is missing.
        EXPECT_FALSE(AutostartValue(HKEY_LOCAL_MACHINE));

        w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{0});
        Save();
        // Unticking removes the value from the current user's key, where it was written.
        EXPECT_TRUE(WaitUntil([&] { return !AutostartValue(HKEY_CURRENT_USER); })) << "an unticked Save removes it";
    }
    // With the right back, the value goes under the local machine, and only there.
    app->Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{1});
    Save();
    EXPECT_TRUE(WaitUntil([&] { return AutostartValue(HKEY_LOCAL_MACHINE).has_value(); }));
    EXPECT_FALSE(AutostartValue(HKEY_CURRENT_USER));
}

std::vector<std::string> MenuItems(HWND menuWindow) {
    std::vector<std::string> items;
    // The popup menu window answers with its HMENU; items are then read by position into a
    // 64-character buffer and converted to UTF-8.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        items.push_back(win32::Narrow(std::wstring(text)));
    }
    return items;
}

TEST_F(MainWindowTest, OneTrayClickOpensOneMenuWhoseExitEndsTheProgram) {
    RunningApp& w = Start();
    auto trayEvent = [&](UINT event) {
        PostMessageW(w.Handle(), win32::kTrayCallbackMessage, 0, MAKELPARAM(event, win32::kTrayIconId));
    };
    // The raw button messages that come with every click raise nothing of their own.
    for (UINT raw : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE}) trayEvent(raw);
    std::atomic<bool> checked{false}, menuOpen{false};
    // Runs after the raw events were handled, and looks once with no wait for a menu window.
    w.PostCall([&](win32::MainWindow&) {
        menuOpen = WaitForWindow(L"#32768", "", 0) != nullptr;
        checked = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return checked.load(); }));
    EXPECT_FALSE(menuOpen);

    trayEvent(NIN_SELECT);
    HWND menu = WaitForWindow(L"#32768", "");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MenuItems(menu), (std::vector<std::string>{"选项", "退出"}));
    // No item is highlighted when the menu opens, so the first down marks 选项, the second marks 退出,
    // and return chooses it.
    for (WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(menu, WM_KEYDOWN, key, 0);
    EXPECT_TRUE(w.WaitEnded()) << "choosing 退出 in the tray menu ends the program";
}

TEST_F(MainWindowTest, TaskKindSetsThePromptAndBrowsePicksAFile) {
    RunningApp& w = Start();
    w.Set(Ctl::TaskPath, Prop::Text, std::string("C:\\old.exe"));
    w.Select(Ctl::TaskKind, 0);
    // Kind 0 puts a prompt into the path box in place of the old path and hides Browse.
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath) == "[输入定时结束的进程名]"; }));
    EXPECT_EQ(w.Get(Ctl::BrowseButton, Prop::Visible), 0);
    w.Select(Ctl::TaskKind, 3);
    // Kind 3 empties the path box and shows Browse.
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath).empty(); }));
    EXPECT_EQ(w.Get(Ctl::BrowseButton, Prop::Visible), 1);

    const std::string file = TestDirectory() + "\\曲子.mp3";
    WriteBytes(file, "ID3");
    w.Click(Ctl::BrowseButton);
    HWND dialog = WaitForWindow(L"#32770", "", 10000);
    ASSERT_NE(dialog, nullptr) << "no open-file dialog";
    // The dialog is owned by the main window, so it stays in front of it.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), w.Handle());
    HWND types = GetDlgItem(dialog, 0x470);  // the file-type list
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(SendMessageW(types, CB_GETCOUNT, 0, 0), 2) << "two filter entries: programs and MP3 files";
    // Cancelling leaves the box alone.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
    Drain();
    // Drain lets any reply from the cancelled dialog reach the window first; the box must stay
    // empty.
    EXPECT_EQ(w.Text(Ctl::TaskPath), "");

    w.Click(Ctl::BrowseButton);
    dialog = WaitForWindow(L"#32770", "", 10000);
    ASSERT_NE(dialog, nullptr);
    HWND name = GetDlgItem(dialog, 0x47C);  // the file-name box
    // When the first id finds no name box, the other id is tried.
    if (!name) name = GetDlgItem(dialog, 0x480);
    ASSERT_NE(name, nullptr);
    SetWindowTextW(name, win32::Widen(file).c_str());
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    // 10 s, since the dialog's OK reaches the box only after the dialog has closed and the window
    // has handled it.
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath) == file; }, 10000)) << w.Text(Ctl::TaskPath);
    DeleteFileW(win32::Widen(file).c_str());
}

TEST_F(MainWindowTest, ReminderStartedBySaveShowsTheInformationBalloon) {
    // 14:28 against a target of 14:30 is two minutes ahead, so Save starts the reminder timer at
    // 1000 ms.
    clock.Set(At(2026, 12, 13, 14, 28, 0));
    RunningApp& w = Start();
    const char* target[] = {"2026", "12", "13", "14", "30"};
    for (int i = 0; i < 5; ++i) w.Set(kTargetBoxes[i], Prop::Text, std::string(target[i]));
    w.Set(Ctl::Reminder, Prop::Ticked, std::int64_t{1});
    Save();
    ASSERT_EQ(w.Get(Ctl::ReminderTimer, Prop::Period), 1000) << "two minutes ahead starts the reminder";
    // The balloon text includes the latency, which needs one clock tick to be filled in.
    w.Tick(Ctl::ClockTimer);  // the latency caption
    const std::string expected =
        "计算机名: TESTPC\r\n处理器名:Test CPU 3.0GHz\r\n内存大小:2048MB\r\nIP地址:127.0.0.1\r\n"
        "网络延迟： 12 毫秒\r\n关机时间：2026年12月13日14时30分";
    EXPECT_TRUE(WaitUntil([&] {
        auto balloons = system.Balloons();
        // Only the newest balloon is checked, so earlier ones with another text don't fail the
        // test.
        return !balloons.empty() && balloons.back().text == expected && balloons.back().title == "计算机信息";
    })) << (system.Balloons().empty() ? "no balloon" : system.Balloons().back().text);
}

TEST_F(MainWindowTest, AdvancedNoticeOnBothTriggersWhileTheClockKeepsTicking) {
    RunningApp& w = Start();
    const std::string notice =
        "自定义提示时间,提示类型,提示方式,更多功能,将下一版本开发.\r\n本版本系统默认提前2分钟提示信息！\r\n"
        "感谢您的支持,蓝杉网络科技";
    // Ticking 提醒 opens the notice at once.
    w.Click(Ctl::Reminder);
    HWND box = WaitForWindow(L"#32770", "提示");
    ASSERT_NE(box, nullptr);
    // Only the start of the text is compared, so whatever follows the notice does not matter.
    EXPECT_EQ(MessageBoxText(box).substr(0, notice.size()), notice);
    EXPECT_EQ(GetWindow(box, GW_OWNER), w.Handle());
    // The message box is modal, and the live clock goes on meanwhile.
    clock.Set(At(2026, 12, 13, 9, 6, 0));
    // The box is modal, yet the clock timer keeps ticking and the caption follows the clock moved
    // to 09:06:00.
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-13 09:06:00  星期天"; }));
    ASSERT_TRUE(PressOk(box));

    // Only a mouse-down is posted, with no button-up, so pressing alone must show the notice.
    PostMessageW(w.Control(Ctl::AdvancedLink), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    box = WaitForWindow(L"#32770", "提示");
    ASSERT_NE(box, nullptr) << "pressing the mouse on 高级(A) shows the notice";
    EXPECT_EQ(MessageBoxText(box).substr(0, notice.size()), notice);
    ASSERT_TRUE(PressOk(box));
}

// Whether the taskbar holds the window's tray icon: only a known icon can be modified.
bool TrayIconShown(HWND window) {
    NOTIFYICONDATAW nid = {};
    nid.cbSize = sizeof nid;
    nid.hWnd = window;
    nid.uID = win32::kTrayIconId;
    nid.uFlags = NIF_TIP;
    lstrcpyW(nid.szTip, L"蓝杉定时器V1.0.1");
    // NIM_MODIFY fails for an icon the shell does not hold, so its result tells whether the icon
    // is there.
    return Shell_NotifyIconW(NIM_MODIFY, &nid) != FALSE;
}

TEST_F(MainWindowTest, TrayIconComesBackWithANewTaskbarAndGoesAtTheEnd) {
    RunningApp& w = Start();
    HWND window = w.Handle();
    ASSERT_TRUE(TrayIconShown(window));
    // A restarted Explorer knows no icons until the programs add theirs again.
    NOTIFYICONDATAW nid = {};
    nid.cbSize = sizeof nid;
    nid.hWnd = window;
    nid.uID = win32::kTrayIconId;
    // Deleting the icon from outside matches what a restarted taskbar has lost.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &nid));
    ASSERT_FALSE(TrayIconShown(window));
    // The broadcast a new taskbar sends; the window must add its icon again on it.
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(TrayIconShown(window));

    w.Menu(Ctl::ExitItem);
    ASSERT_TRUE(w.WaitEnded());
    // After the program ended, modifying its icon fails, so the icon was removed.
    EXPECT_FALSE(TrayIconShown(window)) << "the icon leaves with the program";
}

// A taskbar that refuses the icon, or none to take it: hidden, the window could never be brought back. Closing with
// 最小化到托盘 puts it on the taskbar instead; whether a new taskbar ("TaskbarCreated") takes the icon decides the next
// close.
TEST_F(MainWindowTest, WithoutATrayIconClosingMinimisesToTheTaskbarInsteadOfHiding) {
    // Every tray add is refused from the start; one add was tried during start-up.
    app = std::make_unique<RunningApp>(system, clock, ClockCalls::Recorded, TrayAdds::Refused);
    RunningApp& w = *app;
    ASSERT_TRUE(w.Started());
    HWND window = w.Handle();
    ASSERT_EQ(w.TrayAddsTried(), 1);
    ASSERT_FALSE(TrayIconShown(window));
    w.Set(Ctl::MinimiseToTray, Prop::Ticked, std::int64_t{1});
    const auto newTaskbar = [&](bool takesTheIcon) {
        // Sets whether the next add is refused, then sends TaskbarCreated and expects exactly one
        // more try.
        w.RefuseTrayAdds(!takesTheIcon);
        const int before = w.TrayAddsTried();
        SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_EQ(w.TrayAddsTried(), before + 1);
    };
    const auto closeMinimises = [&] {
        // With no icon, a close with 最小化到托盘 minimises the window instead of hiding it, keeping it
        // reachable from the taskbar.
        w.Close();
        EXPECT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; })) << "not minimised";
        EXPECT_TRUE(IsWindowVisible(window)) << "hidden with no icon to come back through";
        EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1);
        EXPECT_FALSE(w.Ended());
        // The user brings it back from the taskbar, with its timers running.
        w.Call([](win32::MainWindow& m) { ShowWindow(m.Handle(), SW_RESTORE); });
        EXPECT_FALSE(IsIconic(window));
        EXPECT_EQ(w.Get(Ctl::ClockTimer, Prop::Period), 1000);
    };
    {
        SCOPED_TRACE("the first add refused");
        closeMinimises();
    }
    {
        SCOPED_TRACE("a new taskbar that takes the icon");
        newTaskbar(true);
        EXPECT_TRUE(TrayIconShown(window));
        w.Close();
        // Now that the icon is there, closing hides the window behind it again, without
        // minimising.
        EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; })) << "hidden behind the icon";
        EXPECT_FALSE(IsIconic(window));
        w.Menu(Ctl::ShowItem);
        EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 1; }));
    }
    {
        SCOPED_TRACE("a new taskbar that refuses it while the window is hidden behind the old one's icon");
        w.Close();
        ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; }));
        NOTIFYICONDATAW nid = {};
        nid.cbSize = sizeof nid;
        nid.hWnd = window;
        nid.uID = win32::kTrayIconId;
        // The icon is deleted while the window is hidden, so the window is left unreachable until
        // the next taskbar.
        Shell_NotifyIconW(NIM_DELETE, &nid);  // what a restarted Explorer has lost
        newTaskbar(false);
        // The refused add shows the window again, minimised, so it can be brought back from the
        // taskbar.
        EXPECT_TRUE(IsWindowVisible(window)) << "left hidden with no icon to come back through";
        EXPECT_TRUE(IsIconic(window)) << "back on the taskbar, minimised";
        // Restored first so that closeMinimises starts from a normal window.
        w.Call([](win32::MainWindow& m) { ShowWindow(m.Handle(), SW_RESTORE); });
        closeMinimises();
    }
    w.Menu(Ctl::ExitItem);
    EXPECT_TRUE(w.WaitEnded());
}

TEST_F(MainWindowTest, EndingTheSessionIsNeverRefusedAndEndsTheProgram) {
    RunningApp& w = Start();
    w.Set(Ctl::MinimiseToTray, Prop::Ticked, std::int64_t{1});
    // Even with 最小化到托盘 ticked, ending the session is not refused, and WM_ENDSESSION ends the
    // program instead of hiding it.
    EXPECT_EQ(SendMessageW(w.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(w.Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(w.WaitEnded());
}

}  // namespace
}  // namespace tavro::test

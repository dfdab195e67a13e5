// The real window of the Linux program, end to end: the user's actions, the timers and the desktop in; controls, the
// settings file, the autostart entry and the calls the mocked services received out.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>
#include <chrono>
#include <memory>
#include <thread>

#include "control_names.h"
#include "core/files.h"
#include "core/layout.h"
#include "harness.h"
#include "platform/qt/app/session_end.h"
#include "platform/qt/system/autostart.h"
#include "settings/settings_file.h"
#include "xembed_tray.h"

namespace tavro::qttest {
namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineState();
        for (const MockObject* mock : {&kLogind, &kNotifications, &kTrayHost}) ClearMockCalls(*mock);
    }
    void TearDown() override {
        const int misuses = app ? app->DestroyedControlUses() : 0;
        app.reset();
        EXPECT_EQ(misuses, 0) << "a control was used after the window was destroyed";
        ResetMachineState();
    }
    RunningApp& Start() {
        app = std::make_unique<RunningApp>(system, clock);
        return *app;
    }
    // Presses Save and answers its confirmation.
    void Save() {
        app->Click(Ctl::SaveButton);
        ASSERT_EQ(MessageBoxText("提示").value_or("(no box)"), "您的设置已经生效,最小化到托盘!");
        ASSERT_TRUE(PressOk("提示"));
    }
    static std::string Key(const char* key) { return SettingsFile(SettingsPath()).Read(key); }

    LoopbackComputer system;
    TestClock clock{At(2026, 12, 13, 9, 5, 7)};  // a Sunday
    std::unique_ptr<RunningApp> app;
};

const Ctl kTargetBoxes[] = {Ctl::TargetYear, Ctl::TargetMonth, Ctl::TargetDay, Ctl::TargetHour, Ctl::TargetMinute};
const Ctl kOptions[] = {Ctl::MinimiseToTray, Ctl::SyncTime, Ctl::Reminder, Ctl::StartWithSession};

TEST_F(WindowTest, FirstStartWritesTheTimeKeysBesideTheProgramAndTheClockRuns) {
    RunningApp& w = Start();
    EXPECT_EQ(ReadBytes(SettingsPath()), "[config]\r\nyears=2026\r\nmonth=12\r\nday=13\r\nhour=9\r\nmin=5\r\n");
    const char* shown[] = {"2026", "12", "13", "9", "5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Text(kTargetBoxes[i]), shown[i]) << ControlName(kTargetBoxes[i]);
    for (Ctl c : kOptions) EXPECT_EQ(w.Get(c, Prop::Ticked), 0) << ControlName(c);
    EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1);
    EXPECT_EQ(w.Get(Ctl::ScheduleTimer, Prop::Period), 0) << "start-up arms no schedule";
    EXPECT_EQ(w.Get(Ctl::ReminderTimer, Prop::Period), 0);
    EXPECT_EQ(w.Get(Ctl::ClockTimer, Prop::Period), 1000);
    EXPECT_EQ(w.Text(Ctl::TaskKind), "选择方式");
    EXPECT_EQ(w.Get(Ctl::TaskKind, Prop::SelectedIndex), -1);
    // The facts come from the fixture /proc.
    EXPECT_EQ(w.Text(Ctl::ComputerName), "fixture-pc");
    EXPECT_EQ(w.Text(Ctl::ProcessorName), "Fixture CPU 3.0GHz");
    EXPECT_EQ(w.Text(Ctl::MemorySize), "2048MB");

    clock.Set(At(2026, 12, 14, 0, 0, 1));
    // The timer's own ticks, on whole seconds, with nothing queued.
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-14 00:00:01  星期一"; }, 3000))
        << w.Text(Ctl::ClockLine);
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::Latency).find(" 毫秒") != std::string::npos; }));
    EXPECT_TRUE(MockCalls(kLogind, "PowerOff").empty()) << "start-up must carry out nothing";

    // ProcessPendingEvents lets a due tick run and takes no input: a click that came meanwhile waits for the caller.
    std::string caption, day;
    Call([&] {
        ClickThroughX(w.Window().Control(Ctl::NowButton));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the click has reached the program by now
        clock.Set(At(2026, 12, 14, 0, 0, 2));
        TickNow(w.Window(), Ctl::ClockTimer);
        w.Window().ProcessPendingEvents();
        caption = w.Window().GetText(Ctl::ClockLine);
        day = w.Window().GetText(Ctl::TargetDay);
    });
    EXPECT_EQ(caption, "2026-12-14 00:00:02  星期一");
    EXPECT_EQ(day, "13") << "the click ran in the middle of the caller";
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::TargetDay) == "14"; })) << "the click runs once the caller is done";
}

TEST_F(WindowTest, DefaultThenSaveShutsDownAndDeletesTheFileAtTheNextTickAndStoresEverything) {
    const std::string doomed = TestDirectory() + "/要删除的文件.txt";
    WriteBytes(doomed, "x");
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
    RunningApp& w = Start();
    w.Select(Ctl::TaskKind, 2);  // 删除文件
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::TaskKind, Prop::SelectedIndex) == 2; }));
    w.Set(Ctl::TaskPath, Prop::Text, doomed);
    w.Set(Ctl::PowerOff, Prop::Ticked, std::int64_t{1});
    w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{1});

    clock.Set(At(2026, 12, 13, 10, 41, 3));
    w.Click(Ctl::NowButton);
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TargetHour) == "10" && w.Text(Ctl::TargetMinute) == "41"; }));
    EXPECT_TRUE(ReadBytes(doomed) == "x") << "默认 stores and arms nothing";
    clock.Set(At(2026, 12, 13, 10, 41, 30));  // still the same minute
    Save();

    EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::ScheduleTimer, Prop::Period) == 0; }, 3000)) << "the match disarms";
    EXPECT_FALSE(PathIsFile(doomed)) << "删除文件 ran at the first tick";
    // The power action went to logind, once: the mocked one on the test's private system bus.
    const auto powerOffs = MockCalls(kLogind, "PowerOff");
    ASSERT_EQ(powerOffs.size(), 1u);
    EXPECT_EQ(powerOffs[0], QVariantList{false});
    w.Tick(Ctl::ScheduleTimer);
    Drain();
    EXPECT_EQ(MockCalls(kLogind, "PowerOff").size(), 1u) << "a disarmed schedule never fires again";

    // Sixteen keys in Save's order, GBK, CRLF; the two hosts stay where they were.
    EXPECT_EQ(Key("min"), "41");
    EXPECT_EQ(Key("path"), doomed);
    EXPECT_EQ(Key("run"), "1");
    EXPECT_EQ(Key("pinghost"), "127.0.0.1");
    const std::string entry = ReadBytes(qt::AutostartEntryPath());
    EXPECT_NE(
        entry.find("\nExec=" + qt::DesktopExecArgument(QCoreApplication::applicationFilePath().toStdString()) + "\n"),
        std::string::npos)
        << entry;
    EXPECT_NE(entry.find("\nName=蓝杉定时器\n"), std::string::npos);

    w.Set(Ctl::StartWithSession, Prop::Ticked, std::int64_t{0});
    Save();
    EXPECT_TRUE(WaitUntil([] { return ReadBytes(qt::AutostartEntryPath()).empty(); }))
        << "a Save without 选择框4 removes the entry";
}

TEST_F(WindowTest, RestoresAtStartHidesToTheTrayOnCloseAndComesBackFromTheMenu) {
    WriteBytes(SettingsPath(),
               "[config]\r\nyears=2027\r\nmonth=1\r\nday=2\r\nhour=3\r\nmin=05\r\npath=/tmp/\xD2\xF4\xC0\xD6\r\n"
               "zxh=1\r\ntongbu=1\r\nTishi=01\r\nrun=1\r\nGuanji=1\r\npinghost=127.0.0.1\r\n");
    RunningApp& w = Start();
    const char* shown[] = {"2027", "1", "2", "3", "05"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(w.Text(kTargetBoxes[i]), shown[i]) << ControlName(kTargetBoxes[i]);
    EXPECT_EQ(w.Text(Ctl::TaskPath), "/tmp/音乐");
    for (Ctl c : kOptions) EXPECT_EQ(w.Get(c, Prop::Ticked), 1) << ControlName(c);
    EXPECT_EQ(w.Get(Ctl::PowerOff, Prop::Ticked), 0) << "the action buttons are not restored";
    EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1) << "a ticked 选择框5 still shows the window at start";

    w.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; }));
    EXPECT_FALSE(w.Ended()) << "closing with 选择框5 ticked only hides";
    w.Menu(Ctl::ShowItem);
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 1; }));
    EXPECT_EQ(w.Text(Ctl::TargetMinute), "05");
    EXPECT_EQ(w.Get(Ctl::ClockTimer, Prop::Period), 1000);

    w.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; }));
    w.Menu(Ctl::ExitItem);
    EXPECT_TRUE(w.WaitEnded()) << "退出 ends the program also while hidden";
}

TEST_F(WindowTest, CloseWithoutMinimiseEndsTheProgram) {
    RunningApp& w = Start();
    w.Close();
    EXPECT_TRUE(w.WaitEnded());
}

// The tray icon as a desktop's tray sees it: an item registered with the StatusNotifierWatcher, reached over D-Bus.
class TrayTest : public WindowTest {
protected:
    // The item's bus name, as it registered itself.
    QString Item() {
        QString name;
        WaitUntil([&] {
            const auto calls = MockCalls(kTrayHost, "RegisterStatusNotifierItem");
            if (!calls.empty() && !calls.back().isEmpty()) name = calls.back().front().toString();
            return !name.isEmpty();
        });
        return name;
    }
    QDBusMessage OnItem(const QString& method) {
        const MockObject item{false, Item(), "/StatusNotifierItem"};
        return CallOn(item, "org.kde.StatusNotifierItem", method, {0, 0});
    }
    std::vector<std::string> OpenMenuItems() {
        std::vector<std::string> items;
        WaitUntil([&] {
            items.clear();
            const std::vector<QMenu*> menus = OpenMenus();
            if (menus.size() != 1) return false;
            for (QAction* a : menus.front()->actions()) items.push_back(a->text().toStdString());
            return true;
        });
        return items;
    }
};

TEST_F(TrayTest, TheIconRegistersAndEitherClickOpensTheMenuWhoseExitEndsTheProgram) {
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
    RunningApp& w = Start();
    ASSERT_FALSE(Item().isEmpty()) << "the tray icon never registered with the tray host";
    // ToolTip: (icon name, icon pixmaps, title, text); the title is the tip.
    QString tip;
    const MockObject item{false, Item(), "/StatusNotifierItem"};
    const QDBusMessage r = CallOn(item, "org.freedesktop.DBus.Properties", "Get",
                                  {QString("org.kde.StatusNotifierItem"), QString("ToolTip")});
    ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
    const QDBusArgument tooltip = r.arguments().front().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, text;
    tooltip.beginStructure();
    tooltip >> iconName;
    tooltip.beginArray();
    while (!tooltip.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        tooltip.beginStructure();
        tooltip >> width >> height >> pixels;
        tooltip.endStructure();
    }
    tooltip.endArray();
    tooltip >> tip >> text;
    tooltip.endStructure();
    EXPECT_EQ(tip.toStdString(), "蓝杉定时器V1.0.1");

    for (const char* click : {"Activate", "ContextMenu"}) {
        SCOPED_TRACE(click);
        ASSERT_EQ(OnItem(click).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(OpenMenuItems(), (std::vector<std::string>{"选项", "退出"}));
        Call([&] { OpenMenus().front()->close(); });
    }
    ASSERT_EQ(OnItem("Activate").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(OpenMenuItems().size(), 2u);
    Call([&] { OpenMenus().front()->actions().back()->trigger(); });
    EXPECT_TRUE(w.WaitEnded()) << "choosing 退出 in the tray menu ends the program";
}

// The menu is a wait, as on Windows: a second click on the icon brings the open menu forward instead of opening
// another, and the session's end closes it with the window.
TEST_F(TrayTest, TheOpenMenuIsAWaitThatASecondClickBringsForwardAndTheSessionsEndCloses) {
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
    RunningApp& w = Start();
    ASSERT_FALSE(Item().isEmpty()) << "the tray icon never registered with the tray host";
    ASSERT_EQ(OnItem("Activate").type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(OpenMenuItems().size(), 2u);
    QPointer<QMenu> first;
    bool busy = false;
    Call([&] {
        const std::vector<QMenu*> menus = OpenMenus();
        if (menus.size() == 1) first = menus.front();
        // Refused: the gate runs one handler at a time.
        busy = !w.Window().Gate().Input([](Context&) {});
    });
    EXPECT_TRUE(busy) << "the handler that opened the menu waits until it closes";

    ASSERT_EQ(OnItem("Activate").type(), QDBusMessage::ReplyMessage);
    Drain();
    bool same = false, visible = false;
    Call([&] {
        const std::vector<QMenu*> menus = OpenMenus();
        same = first && menus.size() == 1 && menus.front() == first.data();
        visible = first && first->isVisible();
    });
    EXPECT_TRUE(same) << "a second click opened another menu";
    EXPECT_TRUE(visible);

    Call([&] { w.Window().EndSession(); });
    EXPECT_TRUE(w.WaitEnded());
    Drain();
    Call([&] { visible = first && first->isVisible(); });
    EXPECT_FALSE(visible) << "the menu outlived the window";
}

// The user saves a new path, and while the confirmation is open something asks the program to go away.
class EventsDuringSave : public TrayTest {
protected:
    static constexpr char kBefore[] =
        "[config]\r\nyears=2027\r\nmonth=1\r\nday=2\r\nhour=3\r\nmin=4\r\npath=/tmp/a\r\nzxh=0\r\n"
        "tongbu=0\r\nTishi=0\r\nrun=1\r\nGuanji=0\r\nreboot=1\r\nZhuxiao=0\r\nDaiji=0\r\nXianshiqi=0\r\nJs=0\r\n"
        "pinghost=127.0.0.1\r\n";

    // Starts over the file above with the autostart entry in place, types a new path and target minute and
    // presses Save; true when its confirmation is open.
    bool SaveAndHoldTheConfirmation() {
        WriteBytes(SettingsPath(), kBefore);
        qt::WriteAutostartEntry("/opt/earlier/tavro");
        RunningApp& w = Start();
        EXPECT_EQ(w.Text(Ctl::TaskPath), "/tmp/a");
        w.Set(Ctl::TaskPath, Prop::Text, std::string("/tmp/b"));
        w.Set(Ctl::TargetMinute, Prop::Text, std::string("5"));
        w.Set(Ctl::PowerOff, Prop::Ticked, std::int64_t{1});
        w.Click(Ctl::SaveButton);
        return MessageBoxText("提示").has_value();
    }
    std::string Autostart() { return ReadBytes(qt::AutostartEntryPath()); }
    std::string OwnEntryLine() {
        return "\nExec=" + qt::DesktopExecArgument(QCoreApplication::applicationFilePath().toStdString()) + "\n";
    }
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
        ASSERT_TRUE(SaveAndHoldTheConfirmation());
        r.event(*app);
        Drain();
        // Whatever it asked for waits: the box stays, the program runs on.
        EXPECT_TRUE(MessageBoxOpen("提示"));
        EXPECT_FALSE(app->Ended());

        ASSERT_TRUE(PressOk("提示"));
        EXPECT_TRUE(app->WaitEnded()) << "carried out once Save was done";
        EXPECT_EQ(Key("path"), "/tmp/b");
        EXPECT_EQ(Key("min"), "5");
        EXPECT_EQ(Key("Guanji"), "1");
        EXPECT_EQ(Key("reboot"), "0");
        EXPECT_NE(Autostart().find(OwnEntryLine()), std::string::npos) << "Save's last step ran";
        EXPECT_EQ(app->DestroyedControlUses(), 0);
        app.reset();
        ResetMachineState();
    }
}

TEST_F(EventsDuringSave, EndOfTheSessionEndsAtOnceAndKeepsWhatSaveHadWritten) {
    struct Row {
        const char* name;
        std::function<void()> end;
    };
    // The session manager's quit request reaches the application as Qt's X11 session client hands it on (a Quit
    // event sent to it; QCoreApplication::quit() would end every event loop at once in Qt 5 instead); systemd ends a
    // session's processes with SIGTERM.
    const Row rows[] = {
        {"quit request",
         [] {
             PostCall([] {
                 QEvent quit(QEvent::Quit);
                 QCoreApplication::sendEvent(qApp, &quit);
             });
         }},
        {"SIGTERM", [] { kill(getpid(), SIGTERM); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(SaveAndHoldTheConfirmation());
        std::unique_ptr<qt::SessionEndSignals> sessionEnd;
        Call([&] { sessionEnd = std::make_unique<qt::SessionEndSignals>([this] { app->Window().EndSession(); }); });
        r.end();
        EXPECT_TRUE(app->WaitEnded());
        EXPECT_FALSE(MessageBoxOpen("提示")) << "the box goes with the window";
        // The target had been written before the box; nothing after it, from a window being torn down.
        EXPECT_EQ(Key("min"), "5");
        EXPECT_EQ(Key("path"), "/tmp/a");
        EXPECT_EQ(Key("reboot"), "1");
        EXPECT_EQ(Autostart().find(OwnEntryLine()), std::string::npos);
        EXPECT_EQ(app->DestroyedControlUses(), 0);
        Call([&] { sessionEnd.reset(); });
        app.reset();
        ResetMachineState();
    }
}

TEST_F(EventsDuringSave, TheWindowTakesNoInputAndTheTrayIconBringsTheBoxForward) {
    ASSERT_TRUE(SaveAndHoldTheConfirmation());
    RunningApp& w = *app;
    // Real clicks: on "默认", which would put the current minute into the boxes, and on "最小化到托盘", which would
    // change what Save writes after its confirmation.
    Call([&] { ClickThroughX(w.Window().Control(Ctl::NowButton)); });
    Call([&] { ClickThroughX(w.Window().Control(Ctl::MinimiseToTray)); });
    ASSERT_EQ(OnItem("Activate").type(), QDBusMessage::ReplyMessage);
    Drain();
    bool menuOpen = true;
    Call([&] { menuOpen = !OpenMenus().empty(); });
    EXPECT_FALSE(menuOpen) << "no tray menu while Save waits";
    EXPECT_TRUE(MessageBoxOpen("提示"));
    ASSERT_TRUE(PressOk("提示"));
    Drain();
    EXPECT_EQ(w.Text(Ctl::TargetMinute), "5") << "the click was refused, not held back";
    EXPECT_EQ(w.Text(Ctl::TargetHour), "3");
    EXPECT_EQ(w.Get(Ctl::MinimiseToTray, Prop::Ticked), 0) << "the box took no input";
    EXPECT_EQ(Key("zxh"), "0");
}

// Chinese is typed through an input method (fcitx, ibus): its commits reach the focused box as InputMethod events,
// never as keys, and must be held as keys are.
TEST_F(EventsDuringSave, TextFromTheInputMethodIsHeldLikeKeys) {
    ASSERT_TRUE(SaveAndHoldTheConfirmation());
    RunningApp& w = *app;
    Call([&] {
        QWidget* path = w.Window().Control(Ctl::TaskPath);
        // As the application hands the input method's work to the focused box: a query, then a commit.
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImCursorPosition);
        QCoreApplication::sendEvent(path, &query);
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("输入法的字"));
        QCoreApplication::sendEvent(path, &commit);
    });
    EXPECT_EQ(w.Text(Ctl::TaskPath), "/tmp/b") << "the commit reached the box";
    ASSERT_TRUE(PressOk("提示"));
    Drain();
    EXPECT_EQ(Key("path"), "/tmp/b") << "Save wrote what the input method typed meanwhile";

    // With no handler waiting, the same commit types into the box.
    Call([&] {
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8("字"));
        QCoreApplication::sendEvent(w.Window().Control(Ctl::TaskPath), &commit);
    });
    EXPECT_EQ(w.Text(Ctl::TaskPath), "/tmp/b字");
}

// A desktop without a tray (stock GNOME, some Kylin sessions): qt.NoTrayHost runs these alone, without the tray host
// mock, for Qt decides once per process whether the desktop has a tray.
class NoTrayHost : public WindowTest {
protected:
    void SetUp() override {
        // A tray of an earlier test here goes away with its window, which Qt hears of in its own time.
        const bool tray = !WaitUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 2000);
        if (tray) GTEST_SKIP() << "this desktop has a tray: run under run-with-mocks.py --no-tray-host";
        WindowTest::SetUp();
    }
};

TEST_F(NoTrayHost, ClosingWithMinimiseToTrayMinimisesToTheTaskbarInsteadOfHiding) {
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()) + "zxh=1\r\n");
    RunningApp& w = Start();
    ASSERT_EQ(w.Get(Ctl::MinimiseToTray, Prop::Ticked), 1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first close" : "closed again after coming back");
        w.Close();
        EXPECT_TRUE(WaitUntil([&] { return w.Window().isMinimized(); })) << "not minimised";
        // On the taskbar: still shown, where a hidden window would have no way back at all.
        EXPECT_EQ(w.Get(Ctl::MainWindow, Prop::Visible), 1) << "hidden with no tray icon to come back through";
        bool mapped = false;
        Call([&] { mapped = w.Window().windowHandle() && w.Window().windowHandle()->isVisible(); });
        EXPECT_TRUE(mapped);
        EXPECT_FALSE(w.Ended());
        // The user brings it back from the taskbar; the clock has gone on meanwhile.
        bool minimised = true;
        Call([&] {
            w.Window().showNormal();
            minimised = w.Window().isMinimized();
        });
        EXPECT_FALSE(minimised);
        clock.Set(At(2026, 12, 13, 9, 30, round));
        EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine).rfind("2026-12-13 09:30:0", 0) == 0; }, 3000));
    }
    w.Menu(Ctl::ExitItem);
    EXPECT_TRUE(w.WaitEnded());
}

// The desktop's tray comes up after the program (an autostart before the panel): from then on closing hides the
// window behind the icon, and "选项" brings it back.
TEST_F(NoTrayHost, ATrayThatComesUpLaterIsUsedFromTheNextClose) {
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()) + "zxh=1\r\n");
    RunningApp& w = Start();
    w.Close();
    ASSERT_TRUE(WaitUntil([&] { return w.Window().isMinimized(); })) << "not minimised";
    Call([&] { w.Window().showNormal(); });

    XEmbedTray tray;
    ASSERT_TRUE(tray.Running()) << "the test's tray did not get the tray selection";
    ASSERT_TRUE(WaitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "Qt sees no tray";
    w.Close();
    EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 0; })) << "not hidden behind the icon";
    w.Menu(Ctl::ShowItem);
    EXPECT_TRUE(WaitUntil([&] { return w.Get(Ctl::MainWindow, Prop::Visible) == 1; }));
    w.Menu(Ctl::ExitItem);
    EXPECT_TRUE(w.WaitEnded());
}

TEST_F(WindowTest, TaskKindSetsThePromptAndBrowsePicksAFile) {
    RunningApp& w = Start();
    w.Set(Ctl::TaskPath, Prop::Text, std::string("/old"));
    w.Select(Ctl::TaskKind, 0);
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath) == "[输入定时结束的进程名]"; }));
    EXPECT_EQ(w.Get(Ctl::BrowseButton, Prop::Visible), 0);
    w.Select(Ctl::TaskKind, 3);
    ASSERT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath).empty(); }));
    EXPECT_EQ(w.Get(Ctl::BrowseButton, Prop::Visible), 1);

    const std::string file = TestDirectory() + "/曲子.mp3";
    WriteBytes(file, "ID3");
    auto dialog = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) return d;
        return static_cast<QFileDialog*>(nullptr);
    };
    QStringList filters;
    w.Click(Ctl::BrowseButton);
    ASSERT_TRUE(WaitUntil([&] { return dialog() != nullptr; }, 10000)) << "no open-file dialog";
    Call([&] {
        filters = dialog()->nameFilters();
        dialog()->reject();  // cancelling leaves the box alone
    });
    EXPECT_EQ(filters, (QStringList{"可执行文件 (*)", "Mp3文件 (*.mp3)"}));
    Drain();
    EXPECT_EQ(w.Text(Ctl::TaskPath), "");

    w.Click(Ctl::BrowseButton);
    ASSERT_TRUE(WaitUntil([&] { return dialog() != nullptr; }, 10000));
    // Typed into the dialog's file name box, as the user does.
    Call([&] {
        auto* name = dialog()->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(file));
        static_cast<QDialog*>(dialog())->accept();
    });
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::TaskPath) == file; })) << w.Text(Ctl::TaskPath);
    std::remove(file.c_str());
}

TEST_F(WindowTest, ReminderStartedBySaveShowsTheInformationAsANotification) {
    clock.Set(At(2026, 12, 13, 14, 28, 0));
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
    RunningApp& w = Start();
    const char* target[] = {"2026", "12", "13", "14", "30"};
    for (int i = 0; i < 5; ++i) w.Set(kTargetBoxes[i], Prop::Text, std::string(target[i]));
    w.Set(Ctl::Reminder, Prop::Ticked, std::int64_t{1});
    Save();
    ASSERT_EQ(w.Get(Ctl::ReminderTimer, Prop::Period), 1000) << "two minutes ahead starts the reminder";
    // The schedule's tick reads the target the balloon names; the clock's fills the latency.
    w.Tick(Ctl::ScheduleTimer);
    w.Tick(Ctl::ClockTimer);
    w.Tick(Ctl::ReminderTimer);
    std::vector<QVariantList> notes;
    ASSERT_TRUE(WaitUntil([&] {
        notes = MockCalls(kNotifications, "Notify");
        return !notes.empty() && notes.back().size() == 8 &&
               notes.back()[4].toString().contains(QString::fromUtf8("2026年12月13日14时30分"));
    })) << (notes.empty() ? "no notification" : notes.back().value(4).toString().toStdString());
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    const QVariantList& n = notes.back();
    ASSERT_EQ(n.size(), 8);
    EXPECT_EQ(n[0].toString().toStdString(), "蓝杉定时器");
    EXPECT_EQ(n[3].toString().toStdString(), "计算机信息");
    const std::string body = n[4].toString().toStdString();
    EXPECT_EQ(body.rfind("计算机名: fixture-pc\n处理器名:Fixture CPU 3.0GHz\n内存大小:2048MB\nIP地址:", 0), 0u) << body;
    EXPECT_NE(body.find("\n关机时间：2026年12月13日14时30分"), std::string::npos) << body;
    EXPECT_EQ(n[7].toInt(), 5000);
}

TEST_F(WindowTest, AdvancedNoticeOnBothTriggersWhileTheClockKeepsTicking) {
    WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
    RunningApp& w = Start();
    const std::string notice =
        "自定义提示时间,提示类型,提示方式,更多功能,将下一版本开发.\n本版本系统默认提前2分钟提示信息！\n"
        "感谢您的支持,蓝杉网络科技";
    w.Click(Ctl::Reminder);
    EXPECT_EQ(MessageBoxText("提示").value_or("(no box)"), notice);
    // The box waits, and the live clock goes on meanwhile.
    clock.Set(At(2026, 12, 13, 9, 6, 0));
    EXPECT_TRUE(WaitUntil([&] { return w.Text(Ctl::ClockLine) == "2026-12-13 09:06:00  星期天"; }, 3000));
    ASSERT_TRUE(PressOk("提示"));

    PostCall([&] {
        QWidget* label = w.Window().Control(Ctl::AdvancedLink);
        QCoreApplication::postEvent(
            label, new QMouseEvent(QEvent::MouseButtonPress, QPointF(4, 4), QPointF(label->mapToGlobal(QPoint(4, 4))),
                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    });
    EXPECT_EQ(MessageBoxText("提示").value_or("(no box)"), notice) << "pressing the mouse on 高级(A) shows the notice";
    ASSERT_TRUE(PressOk("提示"));
}

}  // namespace
}  // namespace tavro::qttest

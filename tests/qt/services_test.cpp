// The Linux services for real: logind, timedated, the screen saver and the notification daemon mocked on private
// buses, facts from a fixture /proc, and programs, files and music of the test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

#include "core/files.h"
#include "harness.h"
#include "platform/qt/system/autostart.h"
#include "platform/qt/system/echo.h"
#include "platform/qt/system/local_time.h"
#include "platform/qt/system/notify.h"
#include "platform/qt/system/power.h"
#include "platform/qt/system/procfs.h"
#include "platform/qt/system/programs.h"
#include "platform/qt/system/settings_place.h"
#include "test_server.h"

namespace tavro::qttest {
namespace {

const QString kManager = "org.freedesktop.login1.Manager";

// The power actions wait for logind's answer in a nested loop on the window's thread, where the program makes them.
class PowerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineState();
        ClearMockCalls(kLogind);
    }
    void TearDown() override {
        app.reset();
        ReplaceMockMethod(kLogind, kManager, "PowerOff", "b", "", "");
        ResetMachineState();
    }
    bool Shutdown(ShutdownMode mode) {
        bool done = false;
        Call([&] { done = power.Shutdown(mode); });
        return done;
    }
    // The window with 关机 ticked and Save pressed in the target minute: its next schedule tick powers off.
    void SaveToPowerOffNow() {
        WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
        app = std::make_unique<RunningApp>(loopback, clock);
        app->Set(Ctl::PowerOff, Prop::Ticked, std::int64_t{1});
        app->Click(Ctl::SaveButton);
        ASSERT_TRUE(MessageBoxText("提示").has_value());
        ASSERT_TRUE(PressOk("提示"));
    }

    qt::LinuxPower power;
    LoopbackComputer loopback;
    TestClock clock{At(2026, 12, 13, 9, 0, 0)};
    std::unique_ptr<RunningApp> app;
};

TEST_F(PowerTest, EachModeReachesLogindWithoutAPrompt) {
    const struct {
        ShutdownMode mode;
        const char* method;
    } rows[] = {
        {ShutdownMode::PowerOff, "PowerOff"},
        {ShutdownMode::Restart, "Reboot"},
        {ShutdownMode::Standby, "Suspend"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.method);
        ClearMockCalls(kLogind);
        EXPECT_TRUE(Shutdown(r.mode));
        const auto calls = MockCalls(kLogind, r.method);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], QVariantList{false}) << "interactive must be false";
        for (const char* other : {"PowerOff", "Reboot", "Suspend", "Hibernate"}) {
            if (std::string(other) != r.method) {
                EXPECT_TRUE(MockCalls(kLogind, other).empty()) << other;
            }
        }
    }
}

TEST_F(PowerTest, LogOffTerminatesTheCallersSession) {
    const QDBusMessage added = CallOn(kLogind, "org.freedesktop.DBus.Mock", "AddSession",
                                      {QString("c7"), QString("seat0"), 1000u, QString("user"), true});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    const MockObject session{true, "org.freedesktop.login1", "/org/freedesktop/login1/session/c7"};
    ASSERT_TRUE(ReplaceMockMethod(kLogind, kManager, "GetSession", "s", "o",
                                  "ret = dbus.ObjectPath('/org/freedesktop/login1/session/c7' if args[0] == 'auto' "
                                  "else '/nowhere')"));
    EXPECT_TRUE(Shutdown(ShutdownMode::LogOff));
    const auto asked = MockCalls(kLogind, "GetSession");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].front().toString(), "auto");
    EXPECT_EQ(MockCalls(session, "Terminate").size(), 1u);
    EXPECT_TRUE(MockCalls(kLogind, "PowerOff").empty());
}

TEST_F(PowerTest, ARefusalIsAFailure) {
    ASSERT_TRUE(ReplaceMockMethod(kLogind, kManager, "PowerOff", "b", "",
                                  "raise dbus.exceptions.DBusException('not allowed', "
                                  "name='org.freedesktop.DBus.Error.AccessDenied')"));
    EXPECT_FALSE(Shutdown(ShutdownMode::PowerOff));
}

// While logind takes its time, the window goes on ticking; the schedule's handler goes on once logind has answered.
TEST_F(PowerTest, ASlowLogindLeavesTheWindowTicking) {
    HeldMockMethod held(kLogind, kManager, "PowerOff", "b", "");
    ASSERT_TRUE(held.Installed());
    SaveToPowerOffNow();
    ASSERT_TRUE(held.WaitCalled()) << "the schedule's tick did not power off";

    clock.Set(At(2026, 12, 13, 9, 0, 42));
    app->Tick(Ctl::ClockTimer);
    EXPECT_TRUE(WaitUntil([&] { return app->Text(Ctl::ClockLine) == "2026-12-13 09:00:42  星期天"; }))
        << app->Text(Ctl::ClockLine);
    EXPECT_EQ(app->Get(Ctl::ScheduleTimer, Prop::Period), 1000)
        << "the schedule's handler went on before logind answered";

    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return app->Get(Ctl::ScheduleTimer, Prop::Period) == 0; })) << "the match disarms";
    const auto calls = MockCalls(kLogind, "PowerOff");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], QVariantList{false});
}

// The session ends while logind has not answered: the schedule's handler goes no further (the to-do task, the
// disarming), and uses nothing of the window that went.
TEST_F(PowerTest, TheSessionEndingWhileLogindWaitsAbandonsTheHandler) {
    HeldMockMethod held(kLogind, kManager, "PowerOff", "b", "");
    ASSERT_TRUE(held.Installed());
    SaveToPowerOffNow();
    ASSERT_TRUE(held.WaitCalled());

    Call([&] { app->Window().EndSession(); });
    EXPECT_TRUE(app->WaitEnded());
    EXPECT_EQ(app->DestroyedControlUses(), 0);
}

// Debian's Xvfb has no DPMS extension, so here the display goes off through the session's screen saver; a display
// that has DPMS is turned off through it first (not reachable on this display).
TEST(Display, OffThroughTheScreenSaverWhereTheDisplayHasNoDpms) {
    bool dpms = true;
    Call([&] { dpms = qt::DpmsOff(); });
    EXPECT_FALSE(dpms) << "this display has DPMS: the screen saver is not reached";
    qt::LinuxPower power;
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "the display's way" : "the screen saver alone");
        ClearMockCalls(kScreenSaver);
        bool off = false;
        Call([&] { off = whole ? power.DisplayOff() : qt::ScreenSaverOff(); });
        EXPECT_TRUE(off);
        const auto calls = MockCalls(kScreenSaver, "SetActive");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], QVariantList{true});
    }
    // No screen saver answers: the operation fails rather than claiming the display went off.
    ASSERT_TRUE(
        ReplaceMockMethod(kScreenSaver, "org.freedesktop.ScreenSaver", "SetActive", "b", "b",
                          "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.Failed')"));
    bool off = true;
    Call([&] { off = power.DisplayOff(); });
    EXPECT_FALSE(off);
    ReplaceMockMethod(kScreenSaver, "org.freedesktop.ScreenSaver", "SetActive", "b", "b", "ret = args[0]");
}

// The window's echo, asked as the clock asks it: each ask returns the latest finished echo at once and moves the next
// one along. Whether this network namespace lets the test's group open an ICMP echo socket decides the outcome: a
// number, or -1.
namespace echo {

// Asks a while apart, as ticks do, until the latest echo says what `wanted` asks of it; that echo's round trip, or
// what the last ask gave when no echo of `asks` did.
template <typename Wanted>
std::int64_t AskUntil(qt::WindowEcho& echo, const std::string& host, Wanted wanted, int timeoutMs = 2000,
                      int asks = 500) {
    std::int64_t ms = echo.Ms(host, timeoutMs);
    for (int i = 0; i < asks && !wanted(ms); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ms = echo.Ms(host, timeoutMs);
    }
    return ms;
}
bool Answered(std::int64_t ms) {
    return ms >= 0;
}
bool NotAnswered(std::int64_t ms) {
    return ms < 0;
}

}  // namespace echo

TEST(Echo, AnswersWhereTheSystemAllowsAnEchoSocketAndIsMinusOneWhereNot) {
    unsigned long low = 1, high = 0;
    std::sscanf(ReadBytes("/proc/sys/net/ipv4/ping_group_range").c_str(), "%lu %lu", &low, &high);
    const unsigned long group = getgid();
    const bool allowed = low <= group && group <= high;
    int opened = 0;
    qt::WindowEcho loop(net::SystemResolver(), [&opened] {
        ++opened;
        return qt::NewEchoSocket();
    });
    if (!allowed) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(loop.Ms("127.0.0.1"), -1);
        EXPECT_EQ(opened, 1) << "a socket refused is asked for again only a while later";
        return;
    }
    EXPECT_EQ(loop.Ms("127.0.0.1"), -1) << "nothing has finished yet: the ask does not wait for it";
    // The kernel turns its stamps on a moment after the socket asks for them: the first answers may have come before,
    // which tells no round trip.
    const std::int64_t ms = echo::AskUntil(loop, "127.0.0.1", echo::Answered);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 2000);
    std::printf("[figure] echo to 127.0.0.1 with ping_group_range \"%lu %lu\": %lld ms\n", low, high,
                static_cast<long long>(ms));
    // The round trip is the answer's arrival, not the ask that reads it a second later. (The ask that gave the last
    // round trip sent the next echo; this ask reads its answer.)
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::int64_t late = loop.Ms("127.0.0.1");
    EXPECT_GE(late, 0);
    EXPECT_LT(late, 1000) << "the round trip counted to when the answer was read";
    // By name too (looked up on a thread of its own, picked up by a later ask), echo after echo over the one socket.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_GE(echo::AskUntil(loop, "localhost", echo::Answered), 0) << "echo " << i;
    }
    EXPECT_EQ(opened, 1);
    // A host that is no name is refused before any lookup.
    EXPECT_EQ(echo::AskUntil(loop, "not a host", echo::NotAnswered), -1);

    // A host that never answers (this namespace's echo replies turned off, where the namespace is the test's own):
    // -1 once the echo's time is up, and the socket stays.
    if (!std::getenv("TAVRO_TEST_OWN_NETNS")) return;
    ASSERT_GE(echo::AskUntil(loop, "127.0.0.1", echo::Answered), 0);
    const std::string ignore = "/proc/sys/net/ipv4/icmp_echo_ignore_all";
    WriteBytes(ignore, "1");
    const std::int64_t silent = echo::AskUntil(loop, "127.0.0.1", echo::NotAnswered, 300);
    WriteBytes(ignore, "0");
    EXPECT_EQ(silent, -1);
    EXPECT_EQ(opened, 1);
    EXPECT_GE(echo::AskUntil(loop, "127.0.0.1", echo::Answered), 0) << "answered again";
}

// The clock reads the time zone once, and again when the zone file is replaced, as timedatectl set-timezone
// replaces the link /etc/localtime, or when the file it leads to is (the zone files' package updated). Here the zone
// file is a link of the test's own, which TZ names: the C library then reads it once only, so what is checked of
// the change is that the clock read the zone again, once for each change.
TEST(LocalTime, ReadsTheZoneOnceAndAgainWhenItsFileIsReplaced) {
    const std::string shanghai = "/usr/share/zoneinfo/Asia/Shanghai", utc = "/usr/share/zoneinfo/Etc/UTC";
    if (!PathIsFile(shanghai) || !PathIsFile(utc)) GTEST_SKIP() << "no zone files here";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavro-zone-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "etc");
    std::filesystem::create_directories(dir / "zones");
    std::filesystem::copy_file(shanghai, dir / "zones/Shanghai");
    const std::string zone = dir / "etc/localtime";
    std::filesystem::create_symlink("../zones/Shanghai", zone);

    std::unique_ptr<qt::LocalClock> clock;
    std::optional<std::string> tz;
    std::atomic<int> reads{0};
    // Whole hours the clock's local time is ahead of the time in UTC.
    const auto hoursAhead = [&clock] {
        const DateTime now = clock->Now();
        tm fields{};
        fields.tm_year = now.year - 1900;
        fields.tm_mon = now.month - 1;
        fields.tm_mday = now.day;
        fields.tm_hour = now.hour;
        fields.tm_min = now.minute;
        fields.tm_sec = now.second;
        return std::lround(static_cast<double>(timegm(&fields) - std::time(nullptr)) / 3600);
    };
    // The environment and the zone are the window thread's, which reads the time.
    long ahead = 0;
    Call([&] {
        if (const char* was = std::getenv("TZ")) tz = was;
        setenv("TZ", (":" + zone).c_str(), 1);
        clock = std::make_unique<qt::LocalClock>(zone, [&reads] {
            tzset();
            ++reads;
        });
        // Two readings, as two ticks make.
        ahead = hoursAhead();
        ahead = hoursAhead();
    });
    EXPECT_EQ(ahead, 8);
    EXPECT_EQ(reads, 1) << "read when the clock was made, and not at each reading";

    // The file the link leads to, replaced.
    std::filesystem::copy_file(utc, dir / "zones/new");
    std::filesystem::rename(dir / "zones/new", dir / "zones/Shanghai");
    EXPECT_TRUE(WaitUntil([&] { return reads == 2; }));
    // The link itself, replaced by one to another file.
    std::filesystem::copy_file(utc, dir / "zones/UTC");
    std::filesystem::create_symlink("../zones/UTC", dir / "etc/localtime.new");
    std::filesystem::rename(dir / "etc/localtime.new", zone);
    EXPECT_TRUE(WaitUntil([&] { return reads == 3; }));
    // And the file that the new link leads to is the one watched now.
    std::filesystem::copy_file(shanghai, dir / "zones/new");
    std::filesystem::rename(dir / "zones/new", dir / "zones/UTC");
    EXPECT_TRUE(WaitUntil([&] { return reads == 4; }));

    Call([&] {
        clock.reset();
        if (tz)
            setenv("TZ", tz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    });
    std::filesystem::remove_all(dir);
}

TEST(Facts, ReadFromTheFixtureProc) {
    const std::string root = TAVRO_QT_FIXTURES "/proc";
    EXPECT_EQ(qt::procfs::HostName(root), "fixture-pc");
    EXPECT_EQ(qt::procfs::ProcessorName(root), "Fixture CPU 3.0GHz");
    // arm64 and LoongArch kernels write no "model name": the panel names them all the same.
    EXPECT_EQ(qt::procfs::ProcessorName(TAVRO_QT_FIXTURES "/proc-arm64-phytium"), "Phytium FTC663");
    EXPECT_EQ(qt::procfs::ProcessorName(TAVRO_QT_FIXTURES "/proc-loongarch-3a6000"), "Loongson-3A6000");
    EXPECT_EQ(qt::procfs::ProcessorName("/nonexistent"), "");
    EXPECT_EQ(qt::procfs::MemorySizeMB(root), 2048);
    // Missing files give empty facts.
    EXPECT_EQ(qt::procfs::HostName("/nonexistent"), "");
    EXPECT_EQ(qt::procfs::MemorySizeMB("/nonexistent"), 0);

    // Load between two readings of stat: 300 of 1000 more jiffies busy is 30 %.
    const std::string dir = std::filesystem::temp_directory_path() / "tavro-proc-stat";
    std::filesystem::create_directories(dir);
    WriteBytes(dir + "/stat", "cpu  100 0 100 700 100 0 0 0 0 0\n");
    qt::procfs::CpuMeter meter(dir);
    EXPECT_EQ(meter.Sample(), 0) << "the first reading has nothing to compare with";
    WriteBytes(dir + "/stat", "cpu  300 0 200 1300 200 0 0 0 0 0\n");
    EXPECT_EQ(meter.Sample(), 30);
    WriteBytes(dir + "/stat", "garbage\n");
    EXPECT_EQ(meter.Sample(), 0);
    std::filesystem::remove_all(dir);
}

// A child of the test's own that sleeps as the program file `path`, started with `argv0` as its first argument;
// returns once it runs as that file (its command name is the file's), not as the copy of the test that forked it.
pid_t StartSleeper(const std::string& path, const std::string& argv0) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(path.c_str(), argv0.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string comm = std::filesystem::path(path).filename().string().substr(0, 15) + "\n";
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes("/proc/" + std::to_string(pid) + "/comm") == comm; }))
        << "the sleeper never started";
    return pid;
}

// A copy of sleep under the name `name` in the temporary folder.
std::string SleeperFile(const std::string& name) {
    const std::string path = std::filesystem::temp_directory_path() / name;
    std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

bool Ended(pid_t pid) {
    return WaitUntil([&] {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    });
}

// Not ended, and not about to be: no SIGKILL is waiting for it either.
bool Running(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return false;
    std::istringstream lines(ReadBytes("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("State:", 0) == 0 && line.find_first_of("ZX", 6) != std::string::npos) return false;
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            const unsigned long long pending = std::strtoull(line.c_str() + 7, nullptr, 16);
            if (pending & (1ull << (SIGKILL - 1))) return false;
        }
    }
    return true;
}

void EndOwnChild(pid_t pid) {
    if (Running(pid)) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Only children of the test's own, under a name nothing else has: the test must never end a process it did not start,
// other runs of this same test program among them.
TEST(Processes, EndsEveryProcessOfTheNameButNeverItself) {
    const std::string name = "tavro-sleeper-" + std::to_string(getpid());
    const std::string path = SleeperFile(name);
    const pid_t a = StartSleeper(path, name);
    const pid_t b = StartSleeper(path, name);
    // As seen from `a`: the other one ends, `a` itself does not.
    EXPECT_TRUE(qt::procfs::KillProcessesNamed(name + ".exe", static_cast<int>(a)))
        << "a name copied from Windows still names it";
    EXPECT_TRUE(Ended(b));
    EXPECT_TRUE(Running(a)) << "the process that asked was ended";
    qt::LinuxPrograms programs;
    EXPECT_TRUE(programs.EndProcesses(name));
    EXPECT_TRUE(Ended(a));
    EXPECT_FALSE(programs.EndProcesses(name)) << "nothing of that name is left";
    EndOwnChild(a);
    EndOwnChild(b);
    std::filesystem::remove(path);
}

// The kernel keeps 15 bytes of a command name: a name that long may be the beginning of longer ones, and ends none
// of them. Every process here is a child of the test's own, its pid in every name.
TEST(Processes, OnlyTheWholeNameEndsAProcess) {
    const std::string name = "tv" + std::to_string(getpid()) + "-a-program-with-a-long-name";
    const std::string cut = name.substr(0, 15);
    const std::string path = SleeperFile(name);
    const std::string cutPath = SleeperFile(cut);
    const pid_t longName = StartSleeper(path, name);
    const pid_t otherArgument = StartSleeper(path, "started-as-something-else");  // named by its program file
    const pid_t cutName = StartSleeper(cutPath, "started-as-something-else");     // 15 bytes, and all of its name

    EXPECT_TRUE(qt::procfs::KillProcessesNamed(cut, -1)) << "the program whose whole name it is";
    EXPECT_TRUE(Ended(cutName));
    EXPECT_TRUE(Running(longName)) << "ended for the first 15 bytes of its name";
    EXPECT_TRUE(Running(otherArgument)) << "ended for the first 15 bytes of its name";
    EXPECT_FALSE(qt::procfs::KillProcessesNamed(name.substr(0, 20), -1)) << "nor any other beginning";

    EXPECT_TRUE(qt::procfs::KillProcessesNamed(name, -1));
    EXPECT_TRUE(Ended(longName));
    EXPECT_TRUE(Ended(otherArgument)) << "its program file names it whatever its first argument says";
    for (pid_t pid : {longName, otherArgument, cutName}) EndOwnChild(pid);
    std::filesystem::remove(path);
    std::filesystem::remove(cutPath);
}

// A script's name is its command name alone: its program file and first argument are the interpreter's.
TEST(Processes, AScriptIsEndedByItsCommandName) {
    const std::string dir = std::filesystem::temp_directory_path() / ("tavro-script-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string name = "s" + std::to_string(getpid()) + ".sh";  // shorter than 15 bytes
    const std::string script = dir + "/" + name;
    WriteBytes(script, "#!/bin/sh\nread line\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        execl(script.c_str(), script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes("/proc/" + std::to_string(pid) + "/comm") == name + "\n"; }));
    EXPECT_TRUE(qt::procfs::KillProcessesNamed(name, -1));
    EXPECT_TRUE(Ended(pid));
    EndOwnChild(pid);
    close(input[1]);
    std::filesystem::remove_all(dir);
}

// Balloons as desktop notifications, through the mocked notification daemon: the summary is plain text to every
// server; the body is markup only to a server that says it reads markup.
TEST(Notifications, TheSummaryGoesAsItIsAndTheBodyAsTheServerReadsIt) {
    const std::string title = "A & B <c>", text = "x & y <z>\r\nnext";
    const auto notifyAndGet = [&] {
        ClearMockCalls(kNotifications);
        bool sent = false;
        Call([&] { sent = qt::NotifyBalloon(title, text); });
        EXPECT_TRUE(sent);
        std::vector<QVariantList> notes;
        EXPECT_TRUE(WaitUntil([&] {
            notes = MockCalls(kNotifications, "Notify");
            return !notes.empty();
        }));
        // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
        return notes.empty() || notes.back().size() != 8 ? QVariantList{} : notes.back();
    };
    {
        SCOPED_TRACE("a server that reads markup in the body (the mock's own capabilities)");
        const QVariantList n = notifyAndGet();
        ASSERT_EQ(n.size(), 8);
        EXPECT_EQ(n[3].toString().toStdString(), title);
        EXPECT_EQ(n[4].toString().toStdString(), "x &amp; y &lt;z&gt;\nnext");
        EXPECT_EQ(n[7].toInt(), 5000);
    }
    {
        SCOPED_TRACE("a server without markup");
        ASSERT_TRUE(ReplaceMockMethod(kNotifications, "org.freedesktop.Notifications", "GetCapabilities", "", "as",
                                      "ret = ['body', 'actions']"));
        const QVariantList n = notifyAndGet();
        ASSERT_EQ(n.size(), 8);
        EXPECT_EQ(n[3].toString().toStdString(), title);
        EXPECT_EQ(n[4].toString().toStdString(), "x & y <z>\nnext");
    }
    ReplaceMockMethod(kNotifications, "org.freedesktop.Notifications", "GetCapabilities", "", "as",
                      "ret = ['body', 'body-markup', 'icon-static', 'image/svg+xml', 'private-synchronous', "
                      "'append', 'private-icon-only', 'truncation']");
}

TEST(Programs, RunDetachedAndFilesDeleted) {
    const std::string dir = std::filesystem::temp_directory_path() / ("tavro-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/with blank");
    const std::string script = dir + "/with blank/run me.sh";
    WriteBytes(script, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // A path that names a file starts that file, blanks and all; a command line is split into its words.
    qt::LinuxPrograms programs;
    EXPECT_TRUE(programs.Run(script));
    EXPECT_TRUE(WaitUntil([&] { return PathIsFile(dir + "/with blank/ran"); }));
    std::filesystem::remove(dir + "/with blank/ran");
    EXPECT_TRUE(programs.Run("\"" + script + "\" one \"two three\""));
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(dir + "/with blank/ran") == "one two three\n"; }));
    EXPECT_FALSE(programs.Run(""));
    EXPECT_FALSE(programs.Run("/nonexistent/program"));

    EXPECT_TRUE(programs.RemoveFile(script));
    EXPECT_FALSE(PathIsFile(script));
    EXPECT_FALSE(programs.RemoveFile(script)) << "already gone";
    EXPECT_FALSE(programs.RemoveFile(dir + "/with blank")) << "a folder is no file";
    std::filesystem::remove_all(dir);
}

TEST(Music, PlaysLoopedUntilStopped) {
    const std::string file = TAVRO_QT_TEST_BINARY_DIR "/silence.mp3";
    ASSERT_TRUE(PathIsFile(file));
    EXPECT_EQ(qt::MusicPlayerCommand(file),
              (QStringList{"mpg123", "-q", "--loop", "-1", "--", QString::fromStdString(file)}));
    EXPECT_TRUE(qt::MusicPlayerCommand("").isEmpty());
    // Made and ended on the window's thread, as the program's is.
    std::unique_ptr<qt::LinuxPrograms> programs;
    Call([&] { programs = std::make_unique<qt::LinuxPrograms>(); });
    bool started = false;
    Call([&] { started = programs->PlayMusic(file); });
    ASSERT_TRUE(started) << "mpg123 did not start";
    // The file lasts a second; the player is still there after three.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string self = std::to_string(getpid());
    auto players = [&] {
        QProcess pgrep;
        pgrep.start("pgrep", {"-P", QString::fromStdString(self), "mpg123"});
        pgrep.waitForFinished(3000);
        return pgrep.readAllStandardOutput().trimmed().size();
    };
    EXPECT_GT(players(), 0) << "the music stopped after one play";
    // Asked to end; the window does not wait for it to go.
    Call([&] { programs->StopMusic(); });
    EXPECT_TRUE(WaitUntil([&] { return players() == 0; }));
    Call([&] { programs.reset(); });
}

// A player that lingers after it was asked to end (it ignores SIGTERM) does not hold the window up: the stop returns
// with it still there, and it is killed a moment later.
TEST(Music, StoppingDoesNotWaitForThePlayerToGo) {
    const std::string dir = std::filesystem::temp_directory_path() / ("tavro-player-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteBytes(dir + "/mpg123", "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 0.05; done\n");
    std::filesystem::permissions(dir + "/mpg123", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    setenv("PATH", (dir + ":" + path).c_str(), 1);
    std::unique_ptr<qt::LinuxPrograms> programs;
    bool started = false;
    Call([&] {
        programs = std::make_unique<qt::LinuxPrograms>();
        started = programs->PlayMusic(TAVRO_QT_TEST_BINARY_DIR "/silence.mp3");
    });
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);
    const std::string self = std::to_string(getpid());
    // The player's process id, and whether it is still a live process (not yet ended, or ended and not yet reaped).
    const auto player = [&]() -> std::string {
        QProcess pgrep;
        pgrep.start("pgrep", {"-P", QString::fromStdString(self), "mpg123"});
        pgrep.waitForFinished(3000);
        return pgrep.readAllStandardOutput().trimmed().toStdString();
    };
    const std::string pid = player();
    ASSERT_FALSE(pid.empty());
    const auto alive = [&] {
        const std::string stat = ReadBytes("/proc/" + pid + "/stat");
        const std::size_t end = stat.rfind(')');
        return end != std::string::npos && stat.size() > end + 2 && stat[end + 2] != 'Z';
    };
    bool aliveAfterStop = false;
    // In one go on the window's thread: nothing of the event loop runs between the stop and the look.
    Call([&] {
        programs->StopMusic();
        aliveAfterStop = alive();
    });
    EXPECT_TRUE(aliveAfterStop) << "the stop waited for the player to end";
    EXPECT_TRUE(WaitUntil([&] { return player().empty(); })) << "the lingering player was not killed";
    Call([&] { programs.reset(); });
    std::filesystem::remove_all(dir);
}

TEST(Settings, BesideTheProgramWhenWritableElseInTheConfigFolder) {
    const std::string base = std::filesystem::temp_directory_path() / ("tavro-dirs-" + std::to_string(getpid()));
    std::filesystem::create_directories(base + "/program");
    EXPECT_EQ(qt::ChooseSettingsDirectory(base + "/program", base + "/config"), base + "/program");
    EXPECT_EQ(qt::ChooseSettingsDirectory("/usr/bin", base + "/config"), base + "/config/tavro")
        << "never the package's folder, not even for root";
    EXPECT_TRUE(std::filesystem::is_directory(base + "/config/tavro"));
    EXPECT_EQ(qt::ChooseSettingsDirectory(base + "/missing", base + "/config"), base + "/config/tavro");
    std::filesystem::remove_all(base);
}

TEST(Autostart, EntryWrittenAndRemovedWithTheProgramQuoted) {
    const std::string plain = "/opt/tavro/tavro";
    ASSERT_TRUE(qt::WriteAutostartEntry(plain));
    const std::string entry = ReadBytes(qt::AutostartEntryPath());
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=/opt/tavro/tavro\n"), std::string::npos) << entry;
    EXPECT_EQ(qt::DesktopExecArgument("/home/李 雷/a\"b\\c%d"), "\"/home/李 雷/a\\\\\"b\\\\\\\\c%%d\"");
    EXPECT_FALSE(qt::WriteAutostartEntry("/tmp/a\nX-Evil=1"));
    EXPECT_TRUE(qt::RemoveAutostartEntry());
    EXPECT_FALSE(PathIsFile(qt::AutostartEntryPath()));
    EXPECT_TRUE(qt::RemoveAutostartEntry()) << "an entry that is not there is no failure";
}

// The network time synchronisation from a local time page, through the real clock call to timedated.
class NetworkTime : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineState();
        ClearMockCalls(kTimedated);
    }
    void TearDown() override {
        app.reset();
        ReplaceMockMethod(kTimedated, "org.freedesktop.timedate1", "SetTime", "xbb", "", "");
        ResetMachineState();
    }
    // Starts with SyncTime ticked and presses Save; answers the confirmation and the time's box. With `clockStopped`
    // the live clock is stopped first: its next tick would write the time over the caption the sync leaves.
    void SaveWithSync(bool clockStopped = false) {
        WriteBytes(SettingsPath(),
                   FirstStartFileWithLocalHosts(clock.Get(), "127.0.0.1:" + std::to_string(server.port())));
        app = std::make_unique<RunningApp>(system, clock);
        if (clockStopped) app->Set(Ctl::ClockTimer, Prop::Period, std::int64_t{0});
        app->Set(Ctl::SyncTime, Prop::Ticked, std::int64_t{1});
        app->Click(Ctl::SaveButton);
        ASSERT_TRUE(PressOkOf("提示"));
        ASSERT_TRUE(PressOkOf("同步时间结束"));
    }
    bool PressOkOf(const std::string& title) { return MessageBoxText(title, 15000) && PressOk(title); }

    TestServer server;
    LoopbackComputer system;
    TestClock clock{At(2026, 12, 13, 9, 0, 0)};
    std::unique_ptr<RunningApp> app;
};

// Microseconds of the wall clock, as timedated reads it.
qint64 RealtimeUs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

TEST_F(NetworkTime, TheClockMovesByThePageTimeLessTheTimeItArrivedWithThePasswordPromptAllowed) {
    const qint64 before = RealtimeUs();
    SaveWithSync();
    std::vector<QVariantList> calls;
    ASSERT_TRUE(WaitUntil([&] { return !(calls = MockCalls(kTimedated, "SetTime")).empty(); }));
    const qint64 after = RealtimeUs();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 3);
    EXPECT_EQ(calls[0][1].toBool(), true) << "relative";
    EXPECT_EQ(calls[0][2].toBool(), true) << "the password prompt allowed";
    // The page says 2026-12-13 09:05:07 local time and came between `before` and `after`: the clock moves by that
    // time less the moment it came, however long the boxes stood open since.
    const qint64 pageUs = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
    const qint64 slackUs = 50 * 1000;
    const qint64 moveUs = calls[0][0].toLongLong();
    EXPECT_GE(moveUs, pageUs - after - slackUs);
    EXPECT_LE(moveUs, pageUs - before + slackUs);
    EXPECT_TRUE(WaitUntil([&] { return app->Get(Ctl::ClockLine, Prop::TextColour) == kGreen; }));
}

// A wrong password, a cancelled prompt, and automatic time synchronisation being on, as timedated and polkit answer
// them.
TEST_F(NetworkTime, ARefusalTakesTheFailureRoad) {
    const char* refusals[] = {
        "org.freedesktop.DBus.Error.AccessDenied",
        "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
        "org.freedesktop.timedate1.AutomaticTimeSyncEnabled",
    };
    for (const char* error : refusals) {
        SCOPED_TRACE(error);
        ClearMockCalls(kTimedated);
        ASSERT_TRUE(ReplaceMockMethod(kTimedated, "org.freedesktop.timedate1", "SetTime", "xbb", "",
                                      QString("raise dbus.exceptions.DBusException('refused', name='%1')").arg(error)));
        SaveWithSync(true);
        EXPECT_EQ(MessageBoxText("网络校时：", 10000).value_or("(no box)"), "设置系统时间失败！");
        EXPECT_EQ(app->Text(Ctl::ClockLine), "设置系统时间失败！");
        EXPECT_EQ(app->Get(Ctl::ClockLine, Prop::TextColour), kRed);
        EXPECT_EQ(MockCalls(kTimedated, "SetTime").size(), 1u);
        ASSERT_TRUE(PressOk("网络校时："));
        app.reset();
        ResetMachineState();
    }
}

// While the desktop asks for the password, the window goes on ticking; the handler goes on once timedated has
// answered.
TEST_F(NetworkTime, TheWindowKeepsTickingWhileTheClockWaitsAtThePrompt) {
    HeldMockMethod held(kTimedated, "org.freedesktop.timedate1", "SetTime", "xbb", "");
    ASSERT_TRUE(held.Installed());
    SaveWithSync();
    ASSERT_TRUE(held.WaitCalled());

    clock.Set(At(2026, 12, 13, 9, 0, 42));
    app->Tick(Ctl::ClockTimer);
    EXPECT_TRUE(WaitUntil([&] { return app->Text(Ctl::ClockLine) == "2026-12-13 09:00:42  星期天"; }))
        << app->Text(Ctl::ClockLine);
    EXPECT_EQ(app->Get(Ctl::ClockLine, Prop::TextColour), kRed) << "the handler went on before timedated answered";
    EXPECT_FALSE(MessageBoxOpen("网络校时："));

    held.Release();
    EXPECT_TRUE(WaitUntil([&] { return app->Get(Ctl::ClockLine, Prop::TextColour) == kGreen; }));
}

// The session ends while the password prompt is open: the handler goes no further, and uses nothing of the window
// that went.
TEST_F(NetworkTime, TheSessionEndingWhileTheClockWaitsAbandonsTheHandler) {
    HeldMockMethod held(kTimedated, "org.freedesktop.timedate1", "SetTime", "xbb", "");
    ASSERT_TRUE(held.Installed());
    SaveWithSync();
    ASSERT_TRUE(held.WaitCalled());

    Call([&] { app->Window().EndSession(); });
    EXPECT_TRUE(app->WaitEnded());
    EXPECT_EQ(app->DestroyedControlUses(), 0);
    EXPECT_FALSE(MessageBoxOpen("网络校时："));
}

}  // namespace
}  // namespace tavro::qttest

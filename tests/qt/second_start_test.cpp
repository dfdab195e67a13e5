// The real Linux program started twice, as a user does by hand while the copy the desktop started at log-on runs:
// each copy is a process of its own, started here and ended by its PID, on the mocks' display and buses. What each
// shows is read from the X server.
// The harness (Qt's headers) before Xlib's, whose macros would otherwise reach them.
#include "harness.h"
// clang-format off
#include "xlib.h"
// clang-format on
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

extern char** environ;

namespace tavro::qttest {
namespace {

namespace fs = std::filesystem;

// The test's own connection to the mocks' X server. The display has no window manager, so every program's windows
// are children of the root window, each marked with its process (_NET_WM_PID).
class Desktop {
public:
    Desktop() : display_(X().ok ? X().open(nullptr) : nullptr) {}
    ~Desktop() {
        if (display_) X().close(display_);
    }
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    bool Open() const { return display_ != nullptr; }

    // The process's window on screen (mapped and viewable), if it has one.
    std::optional<::Window> ShownWindowOf(pid_t pid) {
        std::optional<::Window> shown;
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!X().tree(display_, X().root(display_), &root, &parent, &children, &count)) return std::nullopt;
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes a{};
            if (X().attributes(display_, children[i], &a) && a.map_state == IsViewable && PidOf(children[i]) == pid)
                shown = children[i];
        }
        if (children) X().free(children);
        return shown;
    }

    // The window manager's close request (the title bar's ×), as a desktop sends it.
    void Close(::Window window) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = X().atom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(X().atom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        X().send(display_, window, False, NoEventMask, &e);
        X().sync(display_, False);
    }

private:
    pid_t PidOf(::Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (X().property(display_, window, X().atom(display_, "_NET_WM_PID", False), 0, 1, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
            data && format == 32 && items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data) X().free(data);
        return pid;
    }

    Display* display_;
};

// Polls every 20 ms until `condition` holds or 15 s have passed (a failing test's bound, not a timing).
bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// One start of the program, ended by its PID when the test is done with it.
class Started {
public:
    // `configHome`: the $XDG_CONFIG_HOME it runs with, else the test's. `withoutWriteOverride`: started without the
    // right to write where the file's owner may not (as root otherwise may), so that a folder made read-only is
    // read-only to it too.
    Started(const std::string& program, const std::string& configHome, bool withoutWriteOverride) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (configHome.empty() || std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env.emplace_back(*e);
        if (!configHome.empty()) env.push_back("XDG_CONFIG_HOME=" + configHome);
        std::vector<std::string> args;
        if (withoutWriteOverride) args = {"setpriv", "--bounding-set=-dac_override", "--"};
        args.push_back(program);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    }
    ~Started() {
        if (pid_ <= 0 || Ended()) return;
        kill(pid_, SIGTERM);
        if (!Eventually([this] { return Ended(); })) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    pid_t Pid() const { return pid_; }
    bool Ended() {
        if (status_) return true;
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return pid_ <= 0;
        status_ = status;
        return true;
    }
    // Ended with exit code 0.
    bool EndedWell() { return Ended() && status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Open()) << "no X display";
        root = TestDirectory() + "/second-start";
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        // Writable again, so that it can go.
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    // A copy of the program in a folder of its own, with a settings file beside it (loopback hosts, "最小化到托盘"
    // ticked). `readOnly`: the folder is not writable, as /usr/bin is not, so the settings go to $XDG_CONFIG_HOME.
    std::string Copy(const std::string& name, bool readOnly) {
        const std::string dir = root + "/" + name;
        fs::create_directories(dir);
        const std::string program = dir + "/tavro";
        fs::copy_file(TAVRO_QT_PROGRAM, program);
        if (readOnly) {
            fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        } else {
            WriteBytes(dir + "/config.ini", Settings());
        }
        return program;
    }
    // A $XDG_CONFIG_HOME with the program's settings file in it.
    std::string ConfigHome(const std::string& name) {
        const std::string dir = root + "/" + name;
        fs::create_directories(dir + "/tavro");
        WriteBytes(dir + "/tavro/config.ini", Settings());
        return dir;
    }
    // Whether this process may write into a read-only folder of its own (root may), and so a program it starts
    // needs that right taken away.
    bool WritesAnywhere() {
        const std::string probe = root + "/probe";
        fs::create_directories(probe);
        fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
        return access(probe.c_str(), W_OK) == 0;
    }
    std::unique_ptr<Started> Start(const std::string& program, const std::string& configHome = {}) {
        return std::make_unique<Started>(program, configHome, !configHome.empty() && WritesAnywhere());
    }
    bool Shown(Started& s) { return screen.ShownWindowOf(s.Pid()).has_value(); }

    static std::string Settings() { return FirstStartFileWithLocalHosts(At(2024, 5, 3, 14, 5, 0)) + "zxh=1\r\n"; }

    Desktop screen;
    std::string root;
};

struct Place {
    const char* name;
    bool inConfigHome;  // the settings in $XDG_CONFIG_HOME, the program's folder being read-only
};
const Place kPlaces[] = {{"beside", false}, {"xdg", true}};

// A start while the copy for the same settings file runs hidden behind its tray icon: that copy's window comes back,
// and the start ends at once with 0, having shown nothing.
TEST_F(SecondStart, ShowsTheRunningWindowAndEnds) {
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        const std::string program = Copy(place.name, place.inConfigHome);
        const std::string home = place.inConfigHome ? ConfigHome("config") : std::string();
        auto first = Start(program, home);
        ASSERT_TRUE(Eventually([&] { return Shown(*first); })) << "the first start shows its window";
        screen.Close(*screen.ShownWindowOf(first->Pid()));
        ASSERT_TRUE(Eventually([&] { return !Shown(*first); })) << "hidden to the tray";

        auto second = Start(program, home);
        bool secondShown = false;
        EXPECT_TRUE(Eventually([&] {
            secondShown = secondShown || Shown(*second);
            return second->Ended();
        })) << "the second start ends";
        EXPECT_TRUE(second->EndedWell());
        EXPECT_FALSE(secondShown);
        EXPECT_TRUE(Eventually([&] { return Shown(*first); })) << "the first's window is back";
        EXPECT_FALSE(first->Ended());
    }
}

// Another settings file is another timer: both run, each with its window.
TEST_F(SecondStart, AnotherSettingsFileRunsBesideIt) {
    const struct {
        const char* name;
        bool inConfigHome;
    } rows[] = {{"a copy in another folder", false}, {"another $XDG_CONFIG_HOME", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::unique_ptr<Started> first, second;
        if (r.inConfigHome) {
            const std::string program = Copy("shared", true);
            first = Start(program, ConfigHome("config-a"));
            second = Start(program, ConfigHome("config-b"));
        } else {
            first = Start(Copy("a", false));
            second = Start(Copy("b", false));
        }
        EXPECT_TRUE(Eventually([&] { return Shown(*first) && Shown(*second); }));
        EXPECT_FALSE(first->Ended());
        EXPECT_FALSE(second->Ended());
    }
}

// Starts at the same moment (a double click taken twice) race for the settings file: one timer.
TEST_F(SecondStart, StartsAtTheSameMomentGiveOneTimer) {
    const std::string program = Copy("same-moment", false);
    std::unique_ptr<Started> starts[3];
    for (auto& s : starts) s = Start(program);
    int ended = 0;
    ASSERT_TRUE(Eventually([&] {
        ended = 0;
        for (auto& s : starts) ended += s->Ended() ? 1 : 0;
        return ended >= 2;
    }));
    int running = 0;
    for (auto& s : starts) {
        if (s->Ended()) {
            EXPECT_TRUE(s->EndedWell());
        } else {
            ++running;
            EXPECT_TRUE(Eventually([&] { return Shown(*s); }));
        }
    }
    EXPECT_EQ(running, 1);
}

}  // namespace
}  // namespace tavro::qttest

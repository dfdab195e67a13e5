#include "harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/routes.h"
#include "control_names.h"
#include "core/text.h"
#include "loopback_hosts.h"
#include "platform/qt/compat.h"

namespace tavro::qttest {

// The first two mocks are on the system bus and the rest on the session bus, each with its service
// name and object path.
const MockObject kLogind{true, "org.freedesktop.login1", "/org/freedesktop/login1"};
const MockObject kTimedated{true, "org.freedesktop.timedate1", "/org/freedesktop/timedate1"};
const MockObject kNotifications{false, "org.freedesktop.Notifications", "/org/freedesktop/Notifications"};
const MockObject kScreenSaver{false, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"};
const MockObject kTrayHost{false, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher"};

// On the application thread, f runs directly, since a blocking queued call to one's own thread
// would deadlock. From any other thread, Call blocks until the application thread has run f, so f
// may capture locals by reference.
void Call(const std::function<void()>& f) {
    if (QThread::currentThread() == qApp->thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

// Queues f and returns at once, for actions whose handlers may not return soon, for example while
// a box they opened waits for an answer.
void PostCall(std::function<void()> f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

// The condition runs on the application thread each time, so it may read widgets. It is checked
// before the deadline, so a timeoutMs of 0 still evaluates it once.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool held = false;
        Call([&] { held = condition(); });
        if (held) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The empty blocking call queues behind work already posted, such as PostCall's, so Drain returns
// once that work has run.
void Drain() {
    Call([] {});
}

// Milliseconds are always 0.
DateTime At(int year, int month, int day, int hour, int minute, int second) {
    return DateTime{year, month, day, hour, minute, second, 0};
}

namespace {

bool IsLoopback(const std::string& host) {
    return host == "127.0.0.1" || host.rfind("127.0.0.1:", 0) == 0;
}

std::string HostOfUrl(const std::string& url) {
    const std::size_t start = url.find("://");
    if (start == std::string::npos) return {};
    const std::size_t end = url.find('/', start + 3);
    return url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

}  // namespace

// A refused fetch is counted in outside_ and returns no response without touching the network.
// RunningApp's destructor expects the count to be zero.
std::optional<HttpResponse> LoopbackComputer::FetchPage(const std::string& url) {
    if (!IsLoopback(HostOfUrl(url))) {
        ++outside_;
        return std::nullopt;
    }
    return network_.FetchPage(url);
}

// Echoes follow the same rule, with -1 as the refused result.
std::int64_t LoopbackComputer::EchoMs(const std::string& host) {
    if (!IsLoopback(host)) {
        ++outside_;
        return -1;
    }
    return network_.EchoMs(host);
}

// Fires the timer once by hand through the window's gate, only when its period is above zero.
void TickNow(qt::MainWindow& window, Ctl timer) {
    if (window.GetPeriod(timer) > 0) window.Gate().Tick(timer, TickHandler(timer));
}

// Everything Qt is built inside Call, on the application thread. The callback given to the window
// counts and reports uses of a control after the window is gone. WhenEnded is registered before
// Create, so ended_ is set for any end that follows.
RunningApp::RunningApp(LoopbackComputer& computer, TestClock& clock)
    : computer_(computer), clock_(clock), settings_(SettingsPath()) {
    Call([&] {
        programs_ = std::make_unique<qt::LinuxPrograms>();
        const Capabilities capabilities{clock_,    settings_, power_,     *programs_,
                                        computer_, computer_, autostart_, test::kLoopbackHosts};
        window_ = new qt::MainWindow(capabilities, [this](Ctl c, Prop p) {
            ++destroyedControlUses_;
            std::fprintf(stderr, "a control was used after the window was destroyed: %s.%s\n", ControlName(c),
                         PropName(p));
        });
        window_->WhenEnded([this] { ended_ = true; });
        window_->Create();
    });
}

// Ends the program through its exit item if the test did not. If that end is slow, it rejects
// every visible dialog and waits again. The window is deleted before the programs it was given,
// both on the application thread.
RunningApp::~RunningApp() {
    if (!ended_) {
        Menu(Ctl::ExitItem);
        if (!WaitEnded()) {
            // A test that failed left a handler waiting in a box or dialog: "退出" waits for it. Answer them all.
            Call([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
            });
            WaitEnded();
        }
    }
    Call([this] {
        delete window_;
        programs_.reset();
    });
    EXPECT_EQ(computer_.OutsideHostsAsked(), 0) << "the program asked for a host beyond the loopback";
}

std::string RunningApp::Text(Ctl c) {
    std::string text;
    Call([&] { text = window_->GetText(c); });
    return text;
}

std::int64_t RunningApp::Get(Ctl c, Prop p) {
    std::int64_t v = 0;
    Call([&] { v = AsInteger(window_->GetProperty(c, p)); });
    return v;
}

void RunningApp::Set(Ctl c, Prop p, const Value& v) {
    Call([&] { window_->SetProperty(c, p, v); });
}

// Posted, so the click's handlers run after this returns. A control that is not a button is
// ignored.
void RunningApp::Click(Ctl c) {
    PostCall([this, c] {
        if (auto* button = qobject_cast<QAbstractButton*>(window_->Control(c))) button->click();
    });
}

// setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so it is
// emitted by hand to run the same handlers.
void RunningApp::Select(Ctl combo, int index) {
    PostCall([this, combo, index] {
        if (auto* box = qobject_cast<QComboBox*>(window_->Control(combo))) {
            box->setCurrentIndex(index);
            emit box->activated(index);
        }
    });
}

// Posted, like a click; see TickNow.
void RunningApp::Tick(Ctl timer) {
    PostCall([this, timer] { TickNow(*window_, timer); });
}

void RunningApp::Close() {
    // What the window manager's close button delivers.
    PostCall([this] { QCoreApplication::postEvent(window_, new QCloseEvent()); });
}

void RunningApp::Menu(Ctl item) {
    PostCall([this, item] { window_->Choose(item); });
}

namespace {

// XTest from libXtst at run time: the test needs it only here.
struct XTest {
    using Motion = int (*)(void*, int, int, int, unsigned long);
    using Button = int (*)(void*, unsigned int, int, unsigned long);
    using Sync = int (*)(void*, int);
    // Each pointer stays null if either library fails to load or its symbol is missing.
    // ClickThroughX checks all three.
    Motion motion = nullptr;
    Button button = nullptr;
    Sync sync = nullptr;
    XTest() {
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!xtst || !xlib) return;
        motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
        button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
        sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
    }
};

}  // namespace

// Moves the real pointer to the widget's centre in screen coordinates, then presses and releases
// button 1, so the click passes through the X server rather than Qt's event queue. XSync waits
// until the server has handled the requests. The libraries are loaded once per run.
void ClickThroughX(QWidget* widget) {
    static const XTest xtest;
    ASSERT_TRUE(xtest.motion && xtest.button && xtest.sync) << "no XTest (libxtst6)";
    void* display = qt::X11Display();
    ASSERT_NE(display, nullptr);
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    xtest.motion(display, -1, at.x(), at.y(), 0);
    xtest.button(display, 1, 1, 0);
    xtest.button(display, 1, 0, 0);
    xtest.sync(display, 0);
}

// Polls the atomic flag set by the window's end callback.
bool RunningApp::WaitEnded(int timeoutMs) {
    return WaitUntil([this] { return ended_.load(); }, timeoutMs);
}

std::vector<QMenu*> OpenMenus() {
    std::vector<QMenu*> menus;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) menus.push_back(menu);
    return menus;
}

namespace {

// Matches the window title exactly, only among visible boxes. The first box found wins.
QMessageBox* FindBox(const std::string& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible() && box->windowTitle().toStdString() == title) return box;
    }
    return nullptr;
}

}  // namespace

// text is set inside the condition, on the application thread. nullopt means no such box appeared
// within timeoutMs.
std::optional<std::string> MessageBoxText(const std::string& title, int timeoutMs) {
    std::optional<std::string> text;
    WaitUntil(
        [&] {
            if (QMessageBox* box = FindBox(title)) text = box->text().toStdString();
            return text.has_value();
        },
        timeoutMs);
    return text;
}

bool MessageBoxOpen(const std::string& title) {
    bool open = false;
    Call([&] { open = FindBox(title) != nullptr; });
    return open;
}

// Clicks OK, then waits for the box to be gone. Returns false if there was no box or it stayed
// open.
bool PressOk(const std::string& title) {
    bool pressed = false;
    Call([&] {
        if (QMessageBox* box = FindBox(title)) {
            box->button(QMessageBox::Ok)->click();
            pressed = true;
        }
    });
    return pressed && WaitUntil([&] { return FindBox(title) == nullptr; });
}

std::string TestDirectory() {
    std::string dir;
    Call([&] { dir = QCoreApplication::applicationDirPath().toStdString(); });
    return dir;
}

std::string SettingsPath() {
    return TestDirectory() + "/config.ini";
}

// Removes the settings file and the autostart entry so a test starts as a first run. A file that
// is already missing is no error.
void ResetMachineState() {
    std::remove(SettingsPath().c_str());
    std::remove(qt::AutostartEntryPath().c_str());
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any existing file's contents.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FirstStartFileWithLocalHosts(const DateTime& t, const std::string& timeHost) {
    return "[config]\r\nyears=" + ToText(t.year) + "\r\nmonth=" + ToText(t.month) + "\r\nday=" + ToText(t.day) +
           "\r\nhour=" + ToText(t.hour) + "\r\nmin=" + ToText(t.minute) +
           "\r\npinghost=127.0.0.1\r\ntimehost=" + timeHost + "\r\n";
}

namespace {

QDBusConnection BusOf(const MockObject& mock) {
    return mock.systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

}  // namespace

// Blocks up to 5 s for the reply. A timeout or failure comes back as an error message, which
// callers tell apart by type().
QDBusMessage CallOn(const MockObject& mock, const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(mock.service, mock.path, interface, method);
    call.setArguments(args);
    return BusOf(mock).call(call, QDBus::Block, 5000);
}

// Returns the arguments of each recorded call of method, without the time stamps. An error reply
// or an empty one gives no calls.
std::vector<QVariantList> MockCalls(const MockObject& mock, const QString& method) {
    const QDBusMessage reply = CallOn(mock, "org.freedesktop.DBus.Mock", "GetMethodCalls", {method});
    std::vector<QVariantList> calls;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    // a(tav): a time stamp and the arguments of each call.
    const QDBusArgument list = reply.arguments().front().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 stamp = 0;
        QVariantList args;
        // The begin and end calls must nest as the signature does: the outer array, then, for each
        // call, a structure holding the stamp and an inner array of variants.
        list.beginStructure();
        list >> stamp;
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant v;
            list >> v;
            args << v.variant();
        }
        list.endArray();
        list.endStructure();
        calls.push_back(args);
    }
    list.endArray();
    return calls;
}

// Empties the mock's record, so MockCalls only sees calls made after this.
void ClearMockCalls(const MockObject& mock) {
    CallOn(mock, "org.freedesktop.DBus.Mock", "ClearCalls");
}

bool ReplaceMockMethod(const MockObject& mock, const QString& interface, const QString& method, const QString& in,
                       const QString& out, const QString& code) {
    // Installs code as the method's body through the mock's AddMethod. True only for a normal
    // reply.
    return CallOn(mock, "org.freedesktop.DBus.Mock", "AddMethod", {interface, method, in, out, code}).type() ==
           QDBusMessage::ReplyMessage;
}

HeldMockMethod::HeldMockMethod(const MockObject& mock, const QString& interface, const QString& method,
                               const QString& in, const QString& out, const QString& code) {
    // If mkdtemp fails, dir_ stays empty, and Release and the destructor do nothing.
    char pattern[] = "/tmp/tavro-held-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir_ = pattern;
    // The mock marks the call's arrival and its answer with files, each made whole by a rename.
    const QString dir = QString::fromStdString(dir_);
    // The held body writes 'called', waits up to 60 s for 'release', writes 'answered', then runs
    // code. Each marker is made under a .tmp name and renamed, so its appearance is a single step.
    const QString held = QString(
                             "import os, time\n"
                             "open('%1/called.tmp', 'w').close(); os.rename('%1/called.tmp', '%1/called')\n"
                             "until = time.time() + 60\n"
                             "while not os.path.exists('%1/release') and time.time() < until:\n"
                             "    time.sleep(0.01)\n"
                             "open('%1/answered.tmp', 'w').close(); os.rename('%1/answered.tmp', '%1/answered')\n")
                             .arg(dir) +
                         code;
    // installed_ records whether the mock took the new method.
    installed_ = ReplaceMockMethod(mock, interface, method, in, out, held);
}

HeldMockMethod::~HeldMockMethod() {
    if (dir_.empty()) return;
    // Releases and waits only if the call arrived. The 70 s limit outlasts the held call's own 60
    // s wait, then the markers and the directory are removed.
    if (std::ifstream(dir_ + "/called")) {
        Release();
        // The mock answers nothing else until this call is done.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(70);
        while (!std::ifstream(dir_ + "/answered") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const char* name : {"/called", "/release", "/answered"}) std::remove((dir_ + name).c_str());
    rmdir(dir_.c_str());
}

bool HeldMockMethod::WaitCalled(int timeoutMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Polls every 10 ms for the 'called' marker.
        if (std::ifstream(dir_ + "/called")) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void HeldMockMethod::Release() {
    // Creating the 'release' file ends the held call's wait.
    if (!dir_.empty()) WriteBytes(dir_ + "/release", "");
}

}  // namespace tavro::qttest

#include "platform/qt/system/power.h"

#include <dlfcn.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>

#include "platform/qt/compat.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {
namespace {

// The bus's own default. The window goes on while a call waits, so a service slowed by a busy computer (logind asking
// polkit) is given its time.
constexpr int kBusTimeoutMs = 25000;
const char kLogind[] = "org.freedesktop.login1";
const char kLogindPath[] = "/org/freedesktop/login1";
const char kManager[] = "org.freedesktop.login1.Manager";

// The call's answer, waited for in a nested loop so that the window keeps painting and ticking; an error when the
// service refused or did not answer, nothing when the window went meanwhile.
std::optional<QDBusMessage> Call(const QDBusConnection& bus, const QString& service, const QString& path,
                                 const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(args);
    return CallWhileLooping(bus, call, kBusTimeoutMs);
}

bool Succeeded(const std::optional<QDBusMessage>& reply) {
    return reply && reply->type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// The X11 DPMS extension, from libXext at run time: the program needs it only here, and then only on X11.
bool DpmsOff() {
    void* display = X11Display();
    if (!display) return false;
    static void* xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
    static void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!xext || !xlib) return false;
    using Query = int (*)(void*, const char*, int*, int*, int*);
    using Capable = int (*)(void*);
    using Enable = int (*)(void*);
    using ForceLevel = int (*)(void*, unsigned short);
    using Flush = int (*)(void*);
    // Asked first through the core protocol: libXext complains aloud of a display without the extension.
    auto query = reinterpret_cast<Query>(dlsym(xlib, "XQueryExtension"));
    int opcode = 0, event = 0, error = 0;
    if (!query || !query(display, "DPMS", &opcode, &event, &error)) return false;
    auto capable = reinterpret_cast<Capable>(dlsym(xext, "DPMSCapable"));
    auto enable = reinterpret_cast<Enable>(dlsym(xext, "DPMSEnable"));
    auto force = reinterpret_cast<ForceLevel>(dlsym(xext, "DPMSForceLevel"));
    auto flush = reinterpret_cast<Flush>(dlsym(xlib, "XFlush"));
    if (!capable || !enable || !force || !flush || !capable(display)) return false;
    constexpr unsigned short kDpmsModeOff = 3;
    // Forcing a level needs DPMS on; the screen comes back at the next input either way.
    enable(display);
    force(display, kDpmsModeOff);
    flush(display);
    return true;
}

bool LinuxPower::Shutdown(ShutdownMode mode) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    // interactive=false: logind asks polkit, which never prompts for a password that nobody is there to type.
    const QVariantList noPrompt{false};
    switch (mode) {
        case ShutdownMode::PowerOff:
            return Succeeded(Call(bus, kLogind, kLogindPath, kManager, "PowerOff", noPrompt));
        case ShutdownMode::Restart:
            return Succeeded(Call(bus, kLogind, kLogindPath, kManager, "Reboot", noPrompt));
        case ShutdownMode::Standby:
            return Succeeded(Call(bus, kLogind, kLogindPath, kManager, "Suspend", noPrompt));
        case ShutdownMode::LogOff: {
            // "auto": the caller's own session, or the user's graphical one when the program was started outside
            // any session (by a user service, say).
            const std::optional<QDBusMessage> found =
                Call(bus, kLogind, kLogindPath, kManager, "GetSession", {QString("auto")});
            if (!Succeeded(found) || found->arguments().isEmpty()) return false;
            const QString session = found->arguments().front().value<QDBusObjectPath>().path();
            if (session.isEmpty()) return false;
            return Succeeded(Call(bus, kLogind, session, "org.freedesktop.login1.Session", "Terminate"));
        }
    }
    return false;
}

bool LinuxPower::DisplayOff() {
    return DpmsOff() || ScreenSaverOff();
}

bool ScreenSaverOff() {
    const QDBusConnection session = QDBusConnection::sessionBus();
    const std::optional<QDBusMessage> first =
        Call(session, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
             "SetActive", {true});
    if (!first) return false;  // the window went while it was asked: nothing more
    if (Succeeded(first)) return true;
    return Succeeded(
        Call(session, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "SetActive", {true}));
}

}  // namespace tavro::qt

// tavro on Linux: the window and its tray icon with the capabilities of this computer, until the window goes; one
// running copy per settings file.
#include <QApplication>

#include "platform/qt/app/main_window.h"
#include "platform/qt/app/session_end.h"
#include "platform/qt/system/autostart.h"
#include "platform/qt/system/clock.h"
#include "platform/qt/system/facts.h"
#include "platform/qt/system/network.h"
#include "platform/qt/system/power.h"
#include "platform/qt/system/programs.h"
#include "platform/qt/system/running_copy.h"
#include "platform/qt/system/settings_place.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
    using namespace tavro;
    // The window repaints a few hundred pixels a second. Through shared memory each paint costs a round trip to the
    // X server, which is dearer than sending those pixels; idle, the program should cost next to nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // Hidden to the tray is no reason to end; the program ends when its window goes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("tavro");
    QApplication::setDesktopFileName("tavro");

    SettingsFile settings(qt::SettingsFilePath());
    qt::TimedatedClock clock;
    qt::LinuxPower power;
    qt::LinuxPrograms programs;
    qt::LinuxNetwork network(net::SystemResolver());
    qt::LinuxFacts facts;
    qt::XdgAutostart autostart;
    qt::MainWindow window({clock, settings, power, programs, network, facts, autostart, kPublicHosts},
                          [](Ctl c, Prop p) {
                              qWarning("tavro: control %d, property %d, used after the window went",
                                       static_cast<int>(c), static_cast<int>(p));
                          });
    // Another copy with the same settings file has shown its window instead: that one is the timer.
    qt::RunningCopy copy;
    if (copy.Claim(settings.Path(), [&window] { window.Gate().ShowRequested(); }) ==
        qt::RunningCopy::Start::AnotherRuns)
        return 0;
    window.WhenEnded([] { QCoreApplication::exit(0); });
    const qt::SessionEndSignals sessionEnd([&window] { window.EndSession(); });
    window.Create();
    if (window.Ended()) return 0;
    return QApplication::exec();
}

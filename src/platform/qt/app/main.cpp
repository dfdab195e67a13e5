// tavro on Linux: the window and its tray icon over the Linux services, until the window goes; one running copy per
// settings file.
#include <QApplication>

#include "platform/qt/app/main_window.h"
#include "platform/qt/app/session_end.h"
#include "platform/qt/system/running_copy.h"
#include "platform/qt/system/runtime.h"
#include "platform/qt/system/system.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
    // The window repaints a few hundred pixels a second. Through shared memory each paint costs a round trip to the
    // X server, which is dearer than sending those pixels; idle, the program should cost next to nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    // Hidden to the tray is no reason to end; the program ends when its window goes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("tavro");
    QApplication::setDesktopFileName("tavro");

    std::unique_ptr<tavro::System> system = tavro::qt::MakeLinuxSystem();
    tavro::SettingsFile settings(tavro::qt::SettingsFilePath());
    tavro::qt::MainWindow window(settings, *system);
    // Another copy with the same settings file has shown its window instead: that one is the timer.
    tavro::qt::RunningCopy copy;
    if (copy.Claim(settings.Path(), [&window] { window.Gate().ShowRequested(); }) ==
        tavro::qt::RunningCopy::Start::AnotherRuns)
        return 0;
    window.WhenEnded([] { QCoreApplication::exit(0); });
    const tavro::qt::SessionEndSignals sessionEnd([&window] { window.EndSession(); });
    window.Create();
    if (window.Ended()) return 0;
    return QApplication::exec();
}

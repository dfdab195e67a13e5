// tavro on Linux: the window and its tray icon over the Linux services, until the window goes.
#include <QApplication>

#include "platform/qt/app/main_window.h"
#include "platform/qt/app/session_end.h"
#include "platform/qt/system/system.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Hidden to the tray is no reason to end; the program ends when its window goes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("tavro");
    QApplication::setDesktopFileName("tavro");

    std::unique_ptr<tavro::System> system = tavro::qt::MakeLinuxSystem();
    tavro::qt::MainWindow window(*system);
    window.WhenEnded([] { QCoreApplication::exit(0); });
    const tavro::qt::SessionEndSignals sessionEnd([&window] { window.EndSession(); });
    window.Create();
    if (window.Ended()) return 0;
    return QApplication::exec();
}

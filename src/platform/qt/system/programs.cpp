// Starting programs and deleting files for the to-do task.
#include <unistd.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <memory>

#include "platform/qt/system/nested.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {
bool LinuxRunProgram(const std::string& commandLine, bool wait) {
    const QString text = QString::fromStdString(commandLine).trimmed();
    if (text.isEmpty()) return false;
    QString program;
    QStringList arguments;
    const QFileInfo file(text);
    if (file.isFile()) {
        // A text that names a file starts that file, blanks in its path and all; a document opens in the
        // desktop's program for it.
        if (!file.isExecutable()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        program = file.absoluteFilePath();
    } else {
        arguments = QProcess::splitCommand(text);
        if (arguments.isEmpty()) return false;
        program = arguments.takeFirst();
    }
    if (!wait) return QProcess::startDetached(program, arguments);
    // Started and waited for in a nested loop, the window painting meanwhile.
    auto process = std::make_unique<QProcess>();
    NestedWait waiting;
    QObject::connect(process.get(), &QProcess::stateChanged, waiting.Context(), [&waiting] { waiting.Wake(); });
    process->start(program, arguments);
    if (!waiting.Until([&process] { return process->state() == QProcess::NotRunning; })) {
        // The window went while the program ran: it runs on, and its watcher goes when it ends.
        QProcess* running = process.release();
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        QObject::connect(running, &QProcess::errorOccurred, running, [running](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) running->deleteLater();
        });
        return false;
    }
    // Ran and ended by itself: a program that could not start or crashed is a failure, its exit status is its own.
    return process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit;
}

bool LinuxDeleteFile(const std::string& path) {
    // Files only, as on Windows: a folder of that name stays.
    return !path.empty() && unlink(path.c_str()) == 0;
}

}  // namespace tavro::qt

#include "platform/qt/system/programs.h"

#include <unistd.h>

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/qt/system/procfs.h"

namespace tavro::qt {

bool LinuxPrograms::EndProcesses(const std::string& name) {
    return procfs::KillProcessesNamed(name, static_cast<int>(getpid()));
}

bool LinuxPrograms::Run(const std::string& commandLine) {
    const QString text = QString::fromStdString(commandLine).trimmed();
    if (text.isEmpty()) return false;
    const QFileInfo file(text);
    if (file.isFile()) {
        // A text that names a file starts that file, blanks in its path and all; a document opens in the
        // desktop's program for it.
        if (!file.isExecutable()) return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
        return QProcess::startDetached(file.absoluteFilePath(), {});
    }
    QStringList arguments = QProcess::splitCommand(text);
    if (arguments.isEmpty()) return false;
    const QString program = arguments.takeFirst();
    return QProcess::startDetached(program, arguments);
}

bool LinuxPrograms::RemoveFile(const std::string& path) {
    return !path.empty() && unlink(path.c_str()) == 0;
}

}  // namespace tavro::qt

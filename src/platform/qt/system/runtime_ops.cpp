// Runtime operations on programs, files, audio, the clock and the autostart entry.
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <ctime>
#include <memory>

#include "core/files.h"
#include "platform/qt/system/nested.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {
namespace {

// The call waits while the desktop asks for the administrator's password: long enough to fetch the one who knows it.
constexpr int kPasswordPromptTimeoutMs = 10 * 60 * 1000;

// Microseconds of the wall clock that timedated moves.
qint64 RealtimeUs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Characters that make an argument of a desktop entry's Exec line need quotes: with them unquoted, the desktop
// would split the path or read it as shell syntax.
bool NeedsQuotes(const std::string& s) {
    return s.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

}  // namespace

std::string DesktopExecArgument(const std::string& path) {
    std::string arg;
    if (NeedsQuotes(path)) {
        arg = "\"";
        for (char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') arg += '\\';
            arg += c;
        }
        arg += "\"";
    } else {
        arg = path;
    }
    // Then the escapes of every string value: a backslash stands doubled; and a lone % would be a field code.
    std::string value;
    for (char c : arg) {
        if (c == '\\') value += '\\';
        if (c == '%') value += '%';
        value += c;
    }
    return value;
}

std::string AutostartEntryPath() {
    return ConfigHome() + "/autostart/tavro.desktop";
}

bool WriteAutostartEntry(const std::string& programPath) {
    // A line break in the path would end the key early and start another.
    if (programPath.empty() || programPath.find_first_of("\r\n") != std::string::npos) return false;
    const std::string dir = ConfigHome() + "/autostart";
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        // ~/.config itself may be missing on a fresh account.
        const std::string parent = ConfigHome();
        if (mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=蓝杉定时器\n"
        "Comment=定时小工具\n"
        "Exec=" +
        DesktopExecArgument(programPath) +
        "\n"
        "Icon=tavro\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return ReplaceFileContents(AutostartEntryPath(), entry);
}

bool RemoveAutostartEntry() {
    return unlink(AutostartEntryPath().c_str()) == 0 || errno == ENOENT;
}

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

bool LinuxSetSystemClock(const DateTime& t) {
    if (!IsValidDateTime(t)) return false;
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond),
                          Qt::LocalTime);
    if (!local.isValid()) return false;
    const qint64 targetUs = local.toMSecsSinceEpoch() * 1000;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                                                       "org.freedesktop.timedate1", "SetTime");
    // A change relative to the clock as timedated reads it, counted at the moment of sending: the seconds the user
    // then spends at the password prompt move the clock along with the time. User interaction allowed: polkit asks
    // for the administrator's password through the desktop's agent, as the desktop's own time settings do.
    call << qint64(targetUs - RealtimeUs()) << true << true;
    call.setInteractiveAuthorizationAllowed(true);
    const std::optional<QDBusMessage> reply =
        CallWhileLooping(QDBusConnection::systemBus(), call, kPasswordPromptTimeoutMs);
    return reply && reply->type() == QDBusMessage::ReplyMessage;
}

QStringList MusicPlayerCommand(int count, const std::string& file) {
    if (file.empty() || count == 0 || count < -1) return {};
    // mpg123 loops by itself; "--" keeps a file name that starts with '-' a file name.
    return {"mpg123", "-q", "--loop", QString::number(count), "--", QString::fromStdString(file)};
}

}  // namespace tavro::qt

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

#include "core/files.h"
#include "platform/qt/system/runtime.h"

namespace tavro::qt {
namespace {

constexpr int kTimedatedTimeoutMs = 5000;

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
    if (wait) return QProcess::execute(program, arguments) >= 0;
    return QProcess::startDetached(program, arguments);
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
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                                                       "org.freedesktop.timedate1", "SetTime");
    // Microseconds since the epoch in UTC, absolute, and no password prompt: polkit decides on its own.
    call << qint64(local.toMSecsSinceEpoch() * 1000) << false << false;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, kTimedatedTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QStringList MusicPlayerCommand(int count, const std::string& file) {
    if (file.empty() || count == 0 || count < -1) return {};
    // mpg123 loops by itself; "--" keeps a file name that starts with '-' a file name.
    return {"mpg123", "-q", "--loop", QString::number(count), "--", QString::fromStdString(file)};
}

}  // namespace tavro::qt

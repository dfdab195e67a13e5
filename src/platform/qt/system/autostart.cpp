#include "platform/qt/system/autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

#include "core/files.h"
#include "platform/qt/system/settings_place.h"

namespace tavro::qt {
namespace {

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

bool XdgAutostart::Set(bool on) {
    return on ? WriteAutostartEntry(QCoreApplication::applicationFilePath().toStdString()) : RemoveAutostartEntry();
}

bool RemoveAutostartEntry() {
    return unlink(AutostartEntryPath().c_str()) == 0 || errno == ENOENT;
}

}  // namespace tavro::qt

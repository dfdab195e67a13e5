// Where the settings file lives: beside the program, or in $XDG_CONFIG_HOME/tavro.
#include "platform/qt/system/settings_place.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdlib>

#include "core/texts.h"

namespace tavro::qt {
namespace {

bool IsWritableFolder(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK) == 0;
}

bool MakeFolders(const std::string& dir) {
    return QDir().mkpath(QString::fromStdString(dir)) && IsWritableFolder(dir);
}

}  // namespace

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    return QDir::homePath().toStdString() + "/.config";
}

std::string RunningProgramDirectory() {
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string SettingsFilePath() {
    const std::string dir = ChooseSettingsDirectory(RunningProgramDirectory(), ConfigHome());
    return dir.empty() ? std::string() : dir + "/" + texts::kSettingsFileName;
}

std::string ChooseSettingsDirectory(const std::string& programDir, const std::string& configHome) {
    // The package manager owns /usr: a settings file there would outlive the package, and would be shared by
    // every user who runs the program as root.
    const bool systemFolder = programDir == "/usr" || programDir.rfind("/usr/", 0) == 0;
    if (!systemFolder && IsWritableFolder(programDir)) return programDir;
    if (configHome.empty()) return {};
    const std::string own = configHome + "/tavro";
    return MakeFolders(own) ? own : std::string();
}

}  // namespace tavro::qt

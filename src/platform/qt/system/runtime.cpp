#include "platform/qt/system/runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "core/files.h"
#include "core/layout.h"
#include "core/texts.h"
#include "platform/qt/system/nested.h"
#include "settings/ini.h"

namespace tavro::qt {
namespace {

// How long the music player may take to start, and to end once asked before it is killed.
constexpr int kPlayerStartMs = 3000;
constexpr int kPlayerEndMs = 1000;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

bool IsWritableFolder(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), W_OK) == 0;
}

bool MakeFolders(const std::string& dir) {
    return QDir().mkpath(Q(dir)) && IsWritableFolder(dir);
}

// "name|pattern|name|pattern|" as the dialog's filters. Programs on Linux carry no ".exe", so that entry lists
// every file; the user picks the program by name.
QStringList DialogFilters(const char* filter) {
    const QStringList parts = QString::fromUtf8(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern.compare("*.exe", Qt::CaseInsensitive) == 0) pattern = "*";
        filters << parts[i] + " (" + pattern + ")";
    }
    return filters;
}

}  // namespace

std::int64_t LinuxMonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    return QDir::homePath().toStdString() + "/.config";
}

std::string RunningProgramDirectory() {
    return QCoreApplication::applicationDirPath().toStdString();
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

QtRuntime::QtRuntime(RuntimeActions actions) : actions_(std::move(actions)) {}

QtRuntime::~QtRuntime() {
    StopMusic();
}

void QtRuntime::Attach(Window& window, WindowHost& host) {
    window_ = &window;
    host_ = &host;
}

std::string QtRuntime::ProgramDirectory() {
    if (!programDirectoryKnown_) {
        programDirectory_ = ChooseSettingsDirectory(RunningProgramDirectory(), ConfigHome());
        programDirectoryKnown_ = true;
    }
    return programDirectory_;
}

std::string QtRuntime::LocalPath(const std::string& path) {
    // Only the separators the core put there turn into slashes: on Linux a backslash is an ordinary character of a
    // file's name.
    const std::string dir = ProgramDirectory();
    if (!dir.empty() && path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '\\') {
        std::string local = path;
        local[dir.size()] = '/';
        return local;
    }
    return path;
}

std::vector<std::string> QtRuntime::ReadIniValues(const std::string& file, const std::string& section,
                                                  const std::vector<std::string>& keys) {
    return ReadIniValuesFromFile(LocalPath(file), section, keys);
}

bool QtRuntime::WriteIniValues(const std::string& file, const std::string& section,
                               const std::vector<IniEntry>& entries) {
    return WriteIniValuesToFile(LocalPath(file), section, entries);
}

void QtRuntime::RemoveInterruptedWrites(const std::string& file) {
    RemoveInterruptedReplacements(LocalPath(file));
}

bool QtRuntime::FileExists(const std::string& path) {
    return PathIsFile(LocalPath(path));
}

DateTime QtRuntime::Now() {
    if (actions_.now) return actions_.now();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return DateTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

std::int64_t QtRuntime::MonotonicMs() {
    return LinuxMonotonicMs();
}

bool QtRuntime::SetSystemClock(const DateTime& t) {
    return actions_.setClock ? actions_.setClock(t) : LinuxSetSystemClock(t);
}

void QtRuntime::ShowMessage(const std::string& text, MessageStyle, const std::string& title) {
    if (!host_) return;
    // The texts break their lines the Windows way; a lone CR would show as a stray glyph.
    QString body = Q(text);
    body.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::Information, Q(title), body, QMessageBox::Ok, host_->Owner());
    box.setTextFormat(Qt::PlainText);
    host_->WaitOn(box);
}

void QtRuntime::ProcessPendingEvents() {
    // Paints and lets due timers tick; a click that came meanwhile stays queued until the handler that asked for
    // this has returned.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The one value the program writes is its autostart entry. Here it is the user's XDG autostart entry, which stands
// in for the current user's Run value; there is no entry for every user of the computer (that would take writing
// under /etc), so the local machine's is refused, and Save falls back to the user's as on Windows under User Account
// Control.
bool QtRuntime::WriteRegistryValue(RegistryRoot root, const std::string& path, const std::string&) {
    if (root != RegistryRoot::CurrentUser || path != texts::kAutostartPath) return false;
    // The value's text names the Windows program: the entry is made for the program that runs now.
    return WriteAutostartEntry(QCoreApplication::applicationFilePath().toStdString());
}

bool QtRuntime::DeleteRegistryValue(RegistryRoot root, const std::string& path) {
    if (root != RegistryRoot::CurrentUser || path != texts::kAutostartPath) return false;
    return RemoveAutostartEntry();
}

bool QtRuntime::RunProgram(const std::string& commandLine, bool wait, int showMode) {
    if (actions_.runProgram) return actions_.runProgram(commandLine, wait, showMode);
    // Show modes are the Windows window's; a Linux program places its own windows.
    return LinuxRunProgram(commandLine, wait);
}

bool QtRuntime::DeleteFile(const std::string& path) {
    return actions_.deleteFile ? actions_.deleteFile(path) : LinuxDeleteFile(path);
}

bool QtRuntime::PlayMusic(int count, const std::string& file) {
    if (actions_.playMusic) return actions_.playMusic(count, file);
    const QStringList command = MusicPlayerCommand(count, file);
    if (command.isEmpty()) return false;
    StopMusic();
    music_ = std::make_unique<QProcess>();
    music_->setProgram(command.front());
    music_->setArguments(command.mid(1));
    music_->setStandardInputFile(QProcess::nullDevice());
    music_->setStandardOutputFile(QProcess::nullDevice());
    music_->setStandardErrorFile(QProcess::nullDevice());
    // Its start is waited for in a nested loop, the window painting meanwhile; through a guard, as the program's end
    // may stop the music in the middle of it.
    const QPointer<QProcess> player = music_.get();
    NestedWait starting(kPlayerStartMs);
    QObject::connect(player, &QProcess::stateChanged, starting.Context(), [&starting] { starting.Wake(); });
    player->start();
    starting.Until([&player] { return !player || player->state() != QProcess::Starting; });
    return player && player == music_.get() && player->state() == QProcess::Running;
}

void QtRuntime::StopMusic() {
    if (!music_) return;
    QProcess* player = music_.release();
    if (player->state() == QProcess::NotRunning) {
        delete player;
        return;
    }
    // Asked to end, and given a moment before it is killed; nobody waits for it. A player still there when the
    // program ends goes with `endingMusic_` (killed and reaped).
    player->setParent(&endingMusic_);
    QObject::connect(player, &QProcess::finished, player, &QObject::deleteLater);
    QTimer::singleShot(kPlayerEndMs, player, [player] { player->kill(); });
    player->terminate();
}

bool QtRuntime::ShowOpenDialog(Ctl dialog) {
    if (!host_) return false;
    const UnitSpec& units = Units();
    QFileDialog box(host_->Owner());
    // Qt's own dialog: the same on every desktop, and one the window's wait can own.
    box.setOption(QFileDialog::DontUseNativeDialog);
    box.setFileMode(QFileDialog::ExistingFile);
    box.setAcceptMode(QFileDialog::AcceptOpen);
    box.setNameFilters(DialogFilters(units.dialogFilter));
    // Without drive D: the dialog opens in the home folder.
    const QString initial = QString::fromUtf8(units.dialogInitialDir);
    box.setDirectory(QFileInfo(initial).isDir() ? initial : QDir::homePath());
    if (!host_->WaitOn(box) || box.result() != QDialog::Accepted) return false;
    const QStringList chosen = box.selectedFiles();
    if (chosen.isEmpty() || !window_) return false;
    window_->SetProperty(dialog, Prop::FileName, chosen.front().toStdString());
    return true;
}

void QtRuntime::PopupMenu(Ctl, Ctl menu) {
    if (host_) host_->ShowMenu(menu);
}

void QtRuntime::DestroyMainWindow(Ctl) {
    if (host_) host_->Destroy();
}

std::uintptr_t QtRuntime::MainWindowHandle(Ctl) {
    return host_ ? host_->NativeHandle() : 0;
}

bool QtRuntime::TrayIconShown() {
    return host_ && host_->TrayIconShown();
}

void QtRuntime::MinimiseMainWindow(Ctl) {
    if (host_) host_->Minimise();
}

}  // namespace tavro::qt

// The Runtime port on Linux; its operations on the computer are in their own files (settings_file.cpp, clock.cpp,
// autostart.cpp, programs.cpp, music.cpp).
#include "platform/qt/system/runtime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMessageBox>
#include <chrono>

#include "app/waits.h"
#include "core/files.h"
#include "core/texts.h"

namespace tavro::qt {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

std::int64_t LinuxMonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QtRuntime::~QtRuntime() {
    StopMusic();
}

void QtRuntime::Attach(Window& window, WindowHost& host) {
    window_ = &window;
    host_ = &host;
}

DateTime QtRuntime::Now() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return DateTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
}

std::int64_t QtRuntime::MonotonicMs() {
    return LinuxMonotonicMs();
}

bool QtRuntime::SetSystemClock(const DateTime& t) {
    return LinuxSetSystemClock(t);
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
    RunNestedLoop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

bool QtRuntime::SetStartWithSession(bool on) {
    return on ? WriteAutostartEntry(QCoreApplication::applicationFilePath().toStdString()) : RemoveAutostartEntry();
}

bool QtRuntime::RunProgram(const std::string& commandLine, bool wait, int) {
    // Show modes are the Windows window's; a Linux program places its own windows.
    return LinuxRunProgram(commandLine, wait);
}

bool QtRuntime::DeleteFile(const std::string& path) {
    return LinuxDeleteFile(path);
}

bool QtRuntime::ShowOpenDialog(Ctl dialog) {
    const std::optional<std::string> chosen = host_ ? host_->ChooseFile() : std::nullopt;
    if (!chosen || !window_) return false;
    window_->SetProperty(dialog, Prop::FileName, *chosen);
    return true;
}

void QtRuntime::PopupMenu(Ctl, Ctl menu) {
    if (host_) host_->ShowMenu(menu);
}

void QtRuntime::DestroyMainWindow(Ctl) {
    if (host_) host_->Destroy();
}

bool QtRuntime::TrayIconShown() {
    return host_ && host_->TrayIconShown();
}

void QtRuntime::MinimiseMainWindow(Ctl) {
    if (host_) host_->Minimise();
}

}  // namespace tavro::qt

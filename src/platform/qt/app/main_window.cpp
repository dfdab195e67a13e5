#include "platform/qt/app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

#include "app/lifecycle.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {

MainWindow::MainWindow(SettingsStore& settings, System& system, RuntimeActions actions, DestroyedControlAlarm alarm)
    : WindowBase(std::move(alarm)),
      system_(system),
      acting_(runtime_, std::move(actions)),
      gate_(*this, settings, acting_, system, State(), *this) {
    runtime_.Attach(*this, *this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    if (menu_) delete menu_.data();
}

void MainWindow::Create() {
    CreateControls();
    Route();
    // The created event: its handler runs before the window is first shown and before the event loop.
    gate_.Input(&InitMainWindow);
    if (IsDestroyed()) return;
    show();
}

QWidget* MainWindow::Control(Ctl c) const {
    if (c == Ctl::MainWindow) return const_cast<MainWindow*>(this);
    const auto i = static_cast<std::size_t>(c);
    return i < slots_.size() ? slots_[i].widget : nullptr;
}

void MainWindow::EndSession() {
    gate_.SessionEnding();
    Finish();
}

void MainWindow::StopMusic() {
    runtime_.StopMusic();
}

void MainWindow::Finish() {
    if (End() && whenEnded_) whenEnded_();
}

// From here on no control exists for the handlers, and the window port says so when asked.
void MainWindow::Destroy() {
    if (IsDestroyed()) return;
    MarkDestroyed();
    for (TimerSlot& t : timers_) t.timer.stop();
    // Whatever a handler waits in goes with the window.
    for (const QPointer<QWidget>& wait : waits_)
        if (wait) wait->hide();
    if (menu_) menu_->close();
    NestedLoop::EndAll();
    hide();
    if (tray_) tray_->hide();
    // After the handler that asked for this has returned, as the end of the Windows message loop comes.
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
}

QWidget* MainWindow::Owner() {
    return IsDestroyed() ? nullptr : this;
}

bool MainWindow::TrayIconShown() {
    // Asked afresh each time: a desktop's tray may come up after the program (an autostart before the panel), and
    // Qt moves the icon into it then.
    return !IsDestroyed() && tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::Minimise() {
    if (!IsDestroyed()) showMinimized();
}

bool MainWindow::WaitOn(QDialog& dialog) {
    if (IsDestroyed()) return false;
    // Not modal in Qt's sense: a modal box would make Qt drop the window's close requests, which the gate holds
    // instead. The window refuses its input meanwhile, as a modal box's owner does.
    dialog.setWindowModality(Qt::NonModal);
    ++holds_;
    waits_.emplace_back(&dialog);
    NestedLoop nested;
    QObject::connect(&dialog, &QDialog::finished, &nested.loop(), &QEventLoop::quit);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    const bool done = nested.Run();
    waits_.pop_back();
    --holds_;
    if (!done) dialog.hide();
    return done && !IsDestroyed();
}

void MainWindow::BringWaitToFront() {
    if (IsDestroyed()) return;
    QWidget* target = nullptr;
    for (auto it = waits_.rbegin(); it != waits_.rend() && !target; ++it)
        if (*it && (*it)->isVisible()) target = *it;
    if (!target && isVisible()) target = this;
    if (!target) return;
    target->raise();
    target->activateWindow();
    QApplication::alert(target);
}

void MainWindow::RaiseWindow() {
    if (IsDestroyed()) return;
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::HoldInput(bool hold) {
    holds_ += hold ? 1 : -1;
    if (holds_ < 0) holds_ = 0;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Never the default: whether the window hides, closes or waits is the gate's to say.
    event->ignore();
    gate_.CloseRequest();
}

}  // namespace tavro::qt

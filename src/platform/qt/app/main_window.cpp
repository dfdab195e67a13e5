#include "platform/qt/app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>

#include "app/lifecycle.h"
#include "app/waits.h"
#include "platform/qt/system/nested.h"
#include "platform/qt/system/notify.h"

namespace tavro::qt {

MainWindow::MainWindow(const Capabilities& capabilities, DestroyedControlAlarm alarm)
    : WindowBase(capabilities, std::move(alarm)) {}

MainWindow::Waiting::Waiting(MainWindow& window, QWidget* on, bool holdInput) : window_(window), holdInput_(holdInput) {
    if (holdInput_) ++window_.holds_;
    window_.waits_.emplace_back(on);
}

MainWindow::Waiting::~Waiting() {
    window_.waits_.pop_back();
    if (holdInput_) --window_.holds_;
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    if (menu_) delete menu_.data();
}

void MainWindow::Create() {
    CreateControls();
    Route();
    // The created event: its handler runs before the window is first shown and before the event loop.
    Gate().Input(&InitMainWindow);
    if (Destroyed()) return;
    show();
}

QWidget* MainWindow::Control(Ctl c) const {
    if (c == Ctl::MainWindow) return const_cast<MainWindow*>(this);
    const auto i = static_cast<std::size_t>(c);
    return i < slots_.size() ? slots_[i].widget : nullptr;
}

void MainWindow::EndSession() {
    Gate().SessionEnding();
    Finish();
}

void MainWindow::Finish() {
    if (End() && whenEnded_) whenEnded_();
}

// From here on no control exists for the handlers, and the window port says so when asked.
void MainWindow::Destroy() {
    if (Destroyed()) return;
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
    return Destroyed() ? nullptr : this;
}

void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
    if (Destroyed()) return;
    // The texts break their lines the Windows way; a lone CR would show as a stray glyph.
    QString body = QString::fromStdString(text);
    body.replace("\r\n", "\n");
    QMessageBox box(QMessageBox::Information, QString::fromStdString(title), body, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    WaitOn(box);
}

void MainWindow::ProcessPendingEvents() {
    // Paints and lets due timers tick; a click that came meanwhile stays queued until the handler that asked for
    // this has returned.
    RunNestedLoop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

bool MainWindow::ShowTrayBalloon(const std::string& title, const std::string& text) {
    return NotifyBalloon(title, text);
}

bool MainWindow::TrayIconShown() {
    return !Destroyed() && tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::Minimise() {
    if (!Destroyed()) showMinimized();
}

bool MainWindow::WaitOn(QDialog& dialog) {
    if (Destroyed()) return false;
    // Not modal in Qt's sense: a modal box would make Qt drop the window's close requests, which the gate holds
    // instead. The window refuses its input meanwhile, as a modal box's owner does.
    dialog.setWindowModality(Qt::NonModal);
    bool done = false;
    {
        const Waiting waiting(*this, &dialog, true);
        NestedLoop nested;
        QObject::connect(&dialog, &QDialog::finished, &nested.loop(), &QEventLoop::quit);
        dialog.show();
        dialog.raise();
        dialog.activateWindow();
        done = nested.Run();
    }
    if (!done) dialog.hide();
    return done && !Destroyed();
}

void MainWindow::BringWaitToFront() {
    if (Destroyed()) return;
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
    if (Destroyed()) return;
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
    Gate().CloseRequest();
}

}  // namespace tavro::qt

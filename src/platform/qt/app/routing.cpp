// Event routing: every event of the window, its tray icon and its menu reaches the event gate, which decides
// whether and when its handler runs.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>

#include "app/routes.h"
#include "platform/qt/app/main_window.h"
#include "scheduler/scheduler.h"

namespace tavro::qt {
namespace {

// Everything by which the user acts on a control or puts text into one. Text comes from keys and, on desktops that
// type Chinese, from the input method (fcitx, ibus), whose commits arrive as InputMethod events and never as keys.
// An input method's queries (InputMethodQuery) only read the control and pass.
bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

void MainWindow::Route() {
    for (const ControlSpec& spec : Layout()) {
        QWidget* w = Control(spec.name);
        if (!w || !ClickHandler(spec.name)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const Ctl c = spec.name;
            QObject::connect(button, &QAbstractButton::clicked, this, [this, c] { Clicked(c); });
        }
    }
    // An item chosen by the user; the program's own changes of the selection raise nothing.
    if (auto* combo = qobject_cast<QComboBox*>(Control(Ctl::TaskKind)))
        QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                         [this] { Gate().Input(&UpdateTaskPrompt); });
    // One event per physical action on the icon: a click, or the request for its menu. Taken from the event loop:
    // the menu it opens is a wait, and the tray that reported the click is answered first.
    // (Queued as a call of its own: Qt 5 cannot queue the signal's reason, a type it does not register.)
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r != QSystemTrayIcon::Trigger && r != QSystemTrayIcon::Context) return;
        QMetaObject::invokeMethod(
            this, [this] { Gate().TrayActivated(); }, Qt::QueuedConnection);
    });
    // The label 高级(A) reacts to the mouse button going down on it; and the application's quit request is the
    // session's end.
    Control(Ctl::AdvancedLink)->installEventFilter(this);
    qApp->installEventFilter(this);
}

void MainWindow::Choose(Ctl item) {
    if (item == Ctl::ExitItem) {
        Gate().ExitRequest();
    } else {
        Clicked(item);
    }
}

void MainWindow::Clicked(Ctl c) {
    if (EventGate::Handler handler = ClickHandler(c)) Gate().Input(handler);
}

bool MainWindow::IsHeldInput(QObject* watched, QEvent* event) const {
    if (holds_ <= 0 || !IsInput(event->type()) || !watched->isWidgetType()) return false;
    return static_cast<QWidget*>(watched)->window() == this;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A quit request that reaches the application comes from the session manager (its "die"): the program
    // itself ends its loop without one.
    if (watched == qApp && event->type() == QEvent::Quit) {
        EndSession();
        return true;
    }
    // While a handler waits, the window takes no input, as under a modal box.
    if (IsHeldInput(watched, event)) return true;
    if (watched == Control(Ctl::AdvancedLink) && event->type() == QEvent::MouseButtonPress) {
        Gate().Input(&ShowAdvancedNotice);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavro::qt

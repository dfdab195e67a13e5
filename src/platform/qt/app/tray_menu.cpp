// The tray icon's menu.
#include <QCursor>
#include <QMenu>
#include <optional>

#include "core/layout.h"
#include "platform/qt/app/main_window.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {

// The menu is a wait, as on Windows: the handler that opened it returns once it has closed, and meanwhile a click
// on the tray icon brings it forward instead of opening another.
void MainWindow::ShowMenu(Ctl menu) {
    if (Destroyed()) return;
    if (menu_) menu_->close();
    menu_ = new QMenu();
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    NestedWait open;
    bool hidden = false;
    std::optional<Ctl> chosen;
    for (const ControlSpec& spec : Layout()) {
        if (spec.kind != Kind::MenuItem || spec.parent != menu) continue;
        QAction* action = menu_->addAction(QString::fromUtf8(spec.caption));
        QObject::connect(action, &QAction::triggered, open.Context(), [this, &chosen, item = spec.name] {
            chosen = item;
            if (menu_) menu_->close();
        });
    }
    QObject::connect(menu_, &QMenu::aboutToHide, open.Context(), [&] {
        hidden = true;
        open.Wake();
    });
    QObject::connect(menu_, &QObject::destroyed, open.Context(), [&open] { open.Wake(); });
    bool closed = false;
    {
        const Waiting waiting(*this, menu_.data(), false);
        menu_->popup(QCursor::pos());
        closed = open.Until([&] { return hidden || !menu_; });
    }
    if (!closed || !chosen) return;
    // The choice comes back through the gate from the event loop, after the handler that opened the menu, as the
    // Windows menu's WM_COMMAND does.
    QMetaObject::invokeMethod(
        this, [this, item = *chosen] { Choose(item); }, Qt::QueuedConnection);
}

}  // namespace tavro::qt

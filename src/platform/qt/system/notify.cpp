// Balloons as desktop notifications.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "platform/qt/system/system.h"

namespace tavro::qt {
namespace {

// The notification that the next one replaces; 0 before the first has been answered.
quint32 g_shown = 0;

// Notification bodies may carry markup; the texts here are plain.
QString Plain(const std::string& text) {
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    return s.toHtmlEscaped();
}

const char* IconName(int icon) {
    switch (icon) {
        case 2:
            return "dialog-warning";
        case 3:
            return "dialog-error";
        case 1:
            return "dialog-information";
        default:
            return "tavro";
    }
}

}  // namespace

bool NotifyBalloon(const std::string& title, const std::string& text, int icon, int timeoutSeconds) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    call << QString::fromUtf8("蓝杉定时器") << g_shown << QString::fromUtf8(IconName(icon))
         << QString::fromStdString(title).toHtmlEscaped() << Plain(text) << QStringList() << QVariantMap()
         << qint32(timeoutSeconds > 0 ? timeoutSeconds * 1000 : -1);
    // Sent without waiting: the reminder shows one every second, and the window must not wait on the desktop.
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    auto* watcher = new QDBusPendingCallWatcher(pending);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isValid()) g_shown = reply.value();
        w->deleteLater();
    });
    return QDBusConnection::sessionBus().isConnected();
}

}  // namespace tavro::qt

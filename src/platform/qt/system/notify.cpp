#include "platform/qt/system/notify.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tavro::qt {
namespace {

// The notification that the next one replaces; 0 before the first has been answered.
quint32 g_shown = 0;

const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";

// Line breaks as the notification's text has them; escaped where the server reads the body as markup.
QString Body(const std::string& text, bool markup) {
    QString s = QString::fromStdString(text);
    s.replace("\r\n", "\n");
    return markup ? s.toHtmlEscaped() : s;
}

// How long a balloon stays, where the notification server lets the program say.
constexpr qint32 kBalloonMs = 5000;

void Notify(const std::string& title, const std::string& text, bool bodyMarkup) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    // The summary is plain text to every server: as it is, "&" and "<" included.
    call << QString::fromUtf8("蓝杉定时器") << g_shown << QString::fromUtf8("dialog-information")
         << QString::fromStdString(title) << Body(text, bodyMarkup) << QStringList() << QVariantMap() << kBalloonMs;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<quint32> reply = *w;
        if (reply.isValid()) g_shown = reply.value();
        w->deleteLater();
    });
}

}  // namespace

bool NotifyBalloon(const std::string& title, const std::string& text) {
    // A body is markup only to a server that says it reads markup ("body-markup"); any other shows it as it comes,
    // entities and all. Asked with every balloon, as the desktop's server may have been replaced meanwhile. Neither
    // call is waited for: the reminder shows one every second, and the window must not wait on the desktop.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kService, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [=](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> capabilities = *w;
        Notify(title, text, capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup")));
        w->deleteLater();
    });
    return QDBusConnection::sessionBus().isConnected();
}

}  // namespace tavro::qt

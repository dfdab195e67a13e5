#include "platform/qt/system/clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <ctime>

#include "app/waits.h"
#include "platform/qt/system/nested.h"

namespace tavro::qt {
namespace {

// The call waits while the desktop asks for the administrator's password: long enough to fetch the one who knows it.
constexpr int kPasswordPromptTimeoutMs = 10 * 60 * 1000;

// Microseconds of the wall clock that timedated moves.
qint64 RealtimeUs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

DateTime TimedatedClock::Now() {
    return local_.Now();
}

bool TimedatedClock::Set(const DateTime& t) {
    if (!IsValidDateTime(t)) return false;
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second, t.millisecond),
                          Qt::LocalTime);
    if (!local.isValid()) return false;
    const qint64 targetUs = local.toMSecsSinceEpoch() * 1000;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.timedate1", "/org/freedesktop/timedate1",
                                                       "org.freedesktop.timedate1", "SetTime");
    // A change relative to the clock as timedated reads it, counted at the moment of sending: the seconds the user
    // then spends at the password prompt move the clock along with the time. User interaction allowed: polkit asks
    // for the administrator's password through the desktop's agent, as the desktop's own time settings do.
    call << qint64(targetUs - RealtimeUs()) << true << true;
    call.setInteractiveAuthorizationAllowed(true);
    const InputHold hold;
    const std::optional<QDBusMessage> reply =
        CallWhileLooping(QDBusConnection::systemBus(), call, kPasswordPromptTimeoutMs);
    return reply && reply->type() == QDBusMessage::ReplyMessage;
}

}  // namespace tavro::qt

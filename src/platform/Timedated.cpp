/*
 * Sends SetTime to timedated without blocking and hands the outcome to `done`: an empty text for
 * success, otherwise the reason. With no system bus `done` runs before the function returns;
 * otherwise the watcher runs it once the reply or the timeout arrives.
 */
#include "platform/Timedated.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace bw {

void ShiftClockWithTimedated(std::chrono::microseconds shift, bool interactive,
                             TOutside::TClockSetDone done) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected())
    return done(QString::fromUtf8("システムバスがなく、systemd-timedated に頼めません"));
  QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.timedate1"),
                                                     QStringLiteral("/org/freedesktop/timedate1"),
                                                     QStringLiteral("org.freedesktop.timedate1"),
                                                     QStringLiteral("SetTime"));
  // The `true` makes the time relative: a shift of -1500000 moves the clock back 1.5 seconds
  // instead of naming a moment since the epoch.
  call << static_cast<qlonglong>(shift.count()) << true << interactive;
  call.setInteractiveAuthorizationAllowed(interactive);
  // The user may take a while to authorise; the answer comes through the
  // event loop, which the tick keeps running in.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, interactive ? 120000 : 10000));
  // The watcher has no parent and outlives this function, so its handler has to delete it.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [done = std::move(done)](QDBusPendingCallWatcher* w) {
                     const QDBusPendingReply<> reply = *w;
                     w->deleteLater();
                     // An error may carry no message; its name stands in, since an empty text
                     // would read as success.
                     if (reply.isError())
                       done(reply.error().message().isEmpty() ? reply.error().name()
                                                              : reply.error().message());
                     else
                       done({});
                   });
}

}  // namespace bw

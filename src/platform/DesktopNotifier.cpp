/*
 * Sends desktop notifications over D-Bus and runs a callback when one is clicked. Show sends the
 * request without waiting; the ID in the service's reply becomes the key under which the callback
 * is kept in Clicks. The service's signals later take it out again: ActionInvoked removes and runs
 * it, NotificationClosed drops it unrun. All of this needs a running event loop, since replies and
 * signals arrive through it.
 */
#include "platform/DesktopNotifier.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "notifications_interface.h"

namespace bw {

// One pass over the input, so the "&" of an entity just written is not escaped again: "A<B & C"
// gives "A&lt;B &amp; C".
QString NotificationText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == u'&')
      out += QStringLiteral("&amp;");
    else if (c == u'<')
      out += QStringLiteral("&lt;");
    else if (c == u'>')
      out += QStringLiteral("&gt;");
    else
      out += c;
  }
  return out;
}

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      Bus(bus),
      Service(std::make_unique<OrgFreedesktopNotificationsInterface>(
          QStringLiteral("org.freedesktop.Notifications"),
          QStringLiteral("/org/freedesktop/Notifications"), Bus)) {
  connect(Service.get(), &OrgFreedesktopNotificationsInterface::ActionInvoked, this,
          &TDesktopNotifier::ActionInvoked);
  connect(Service.get(), &OrgFreedesktopNotificationsInterface::NotificationClosed, this,
          &TDesktopNotifier::NotificationClosed);
}

// Defined here because deleting Service needs the complete interface type, which the header only
// declares.
TDesktopNotifier::~TDesktopNotifier() = default;

void TDesktopNotifier::Show(const QString& summary, const QString& body,
                            std::function<void()> clicked) {
  if (!Bus.isConnected()) return;
  // "default" is the action of a click on the notification itself.
  const QStringList actions{QStringLiteral("default"), QStringLiteral("開く")};
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("Bidwarden")}};
  // 0 asks for a new notification instead of replacing one, and -1 leaves the display time to the
  // service. The watcher is a child of this object, so a reply still pending at destruction is
  // dropped with it.
  auto* watcher = new QDBusPendingCallWatcher(
      Service->Notify(QStringLiteral("Bidwarden"), 0, QStringLiteral("bidwarden"),
                      NotificationText(summary), NotificationText(body), actions, hints, -1),
      this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            QDBusPendingReply<uint> reply = *call;
            // Empty callbacks are not stored, so ActionInvoked may call what it finds without a
            // check.
            if (!reply.isError() && clicked) Clicks[reply.value()] = clicked;
          });
}

void TDesktopNotifier::ActionInvoked(uint id, const QString& action) {
  const auto it = Clicks.find(id);
  // IDs that are not in Clicks, such as those of another program's notifications, are ignored.
  if (it == Clicks.end() || action != QStringLiteral("default")) return;
  // The notification goes away after a click; its callback may open a window.
  const std::function<void()> clicked = std::move(it->second);
  // Erased before the call: the callback may run an event loop in which NotificationClosed erases
  // the same ID, and the iterator would then be dead.
  Clicks.erase(it);
  clicked();
}

void TDesktopNotifier::NotificationClosed(uint id, uint) { Clicks.erase(id); }

}  // namespace bw

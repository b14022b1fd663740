/*
 * Asks logind for a sleep lock over D-Bus and keeps it by holding the returned descriptor. Take
 * sends the call and returns; the answer comes later through the event loop, where Wanted decides
 * whether the descriptor is kept. Release may therefore come before the answer.
 */
#include "platform/SleepInhibitor.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "login1_interface.h"

namespace bw {

TSleepInhibitor::TSleepInhibitor(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      Bus(bus),
      Manager(std::make_unique<OrgFreedesktopLogin1ManagerInterface>(
          QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
          Bus)) {}

// Defined here, where the generated interface is a complete type, as the unique_ptr needs to
// delete it.
TSleepInhibitor::~TSleepInhibitor() = default;

void TSleepInhibitor::Take(const QString& who, const QString& why,
                           std::function<void(const QString&)> refused) {
  Wanted = true;
  // While a call is pending another Take sends nothing and its own `refused` is dropped; the
  // pending answer serves both.
  if (Held() || Asking) return;
  if (!Bus.isConnected()) {
    if (refused) refused(QStringLiteral("no system bus"));
    return;
  }
  Asking = true;
  auto* watcher = new QDBusPendingCallWatcher(Manager->Inhibit(QStringLiteral("sleep"), who, why,
                                                               QStringLiteral("block")),
                                              this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [this, refused = std::move(refused)](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            // Cleared before the outcome is looked at, so that after a refusal the next Take asks
            // again.
            Asking = false;
            QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
            if (reply.isError() || !reply.value().isValid()) {
              if (refused)
                refused(reply.isError() ? reply.error().message()
                                        : QStringLiteral("no descriptor"));
              return;
            }
            // Released while asking: the descriptor closes as the reply goes.
            if (Wanted) Lock = reply.value();
          });
}

void TSleepInhibitor::Release() {
  Wanted = false;
  Lock = QDBusUnixFileDescriptor();
}

}  // namespace bw

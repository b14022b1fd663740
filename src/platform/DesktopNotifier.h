#pragma once
// Desktop notifications through org.freedesktop.Notifications. A click on one
// runs its callback; a service that is not there shows nothing and says
// nothing.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class OrgFreedesktopNotificationsInterface;

namespace bw {

// Text as a notification carries it: daemons read markup in the body (and
// some in the summary), so "&", "<" and ">" of a title go as entities.
QString NotificationText(const QString& text);

class TDesktopNotifier final : public QObject {
public:
  explicit TDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
  ~TDesktopNotifier() override;

  // Plain texts; they are escaped here.
  void Show(const QString& summary, const QString& body, std::function<void()> clicked);

private:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);

  QDBusConnection Bus;
  std::unique_ptr<OrgFreedesktopNotificationsInterface> Service;
  std::map<uint, std::function<void()>> Clicks;  // shown and not closed yet
};

}  // namespace bw

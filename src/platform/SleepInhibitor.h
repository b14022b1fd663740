#pragma once
// logind's sleep lock: Inhibit("sleep", who, why, "block") hands back a
// descriptor, and the lock holds for as long as it stays open. Asked without
// waiting, so a slow or absent logind never holds up the tick.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class OrgFreedesktopLogin1ManagerInterface;

namespace bw {

class TSleepInhibitor final : public QObject {
public:
  explicit TSleepInhibitor(const QDBusConnection& bus, QObject* parent = nullptr);
  ~TSleepInhibitor() override;

  // Asks for the lock unless it is held or asked for; `refused` is told why
  // when it cannot be had (no bus, no logind, denied).
  void Take(const QString& who, const QString& why, std::function<void(const QString&)> refused);
  // Lets it go; an answer still on its way is let go when it comes.
  void Release();
  bool Held() const { return Lock.isValid(); }

private:
  QDBusConnection Bus;
  std::unique_ptr<OrgFreedesktopLogin1ManagerInterface> Manager;
  QDBusUnixFileDescriptor Lock;
  bool Wanted = false;
  bool Asking = false;
};

}  // namespace bw

#pragma once
#include <memory>

#include "platform/Outside.h"

namespace bw {

class TSleepInhibitor;
class TDesktopNotifier;
class THtmlProgram;

// The real world: the system clock, exec() on the dialog, the desktop's
// opener, clock_settime or else systemd-timedated, the machine's network
// interfaces, logind on the system bus and the notification service on the
// session bus.
class TSystemOutside final : public TOutside {
public:
  TSystemOutside();
  ~TSystemOutside() override;

  QDateTime Now() override;
  std::chrono::microseconds NowMicros() override;
  int RunModal(QDialog& dialog) override;
  bool OpenWithShell(const QString& target, const QString& program = {}) override;
  QString HtmlProgram() override;
  void SetSystemClock(std::chrono::microseconds shift, bool interactive,
                      TClockSetDone done) override;
  bool IsConnected() override;
  void TakeSleepInhibitor(const QString& who, const QString& why,
                          std::function<void(const QString& reason)> refused) override;
  void ReleaseSleepInhibitor() override;
  void ShowNotification(const QString& summary, const QString& body,
                        std::function<void()> clicked) override;

private:
  // Made at first use, once the application (and its event loop) exists.
  std::unique_ptr<TSleepInhibitor> Inhibitor;
  std::unique_ptr<TDesktopNotifier> Notifier;
  std::unique_ptr<THtmlProgram> Html;
};

}  // namespace bw

#pragma once
// The world of the engine's own tests: no person and no desktop. Its clock
// reads `now`, which the test moves; what the shell was asked to open and the
// notifications are kept; the clock is never set and no sleep lock is taken.
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/Outside.h"

namespace bw::test {

class TQuietWorld : public TOutside {
public:
  QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
  std::vector<QString> opened;   // what the shell was asked to open
  std::vector<QString> notices;  // summary, a line break, body

  QDateTime Now() override { return now; }
  int RunModal(QDialog&) override { return 0; }
  bool OpenWithShell(const QString& target, const QString& = {}) override {
    opened.push_back(target);
    return true;
  }
  QString HtmlProgram() override { return {}; }
  void SetSystemClock(std::chrono::microseconds, bool, TClockSetDone done) override {
    done(QStringLiteral("not in a test"));
  }
  bool IsConnected() override { return true; }
  void TakeSleepInhibitor(const QString&, const QString&,
                          std::function<void(const QString&)>) override {}
  void ReleaseSleepInhibitor() override {}
  void ShowNotification(const QString& summary, const QString& body,
                        std::function<void()>) override {
    notices.push_back(summary + QLatin1Char('\n') + body);
  }
};

}  // namespace bw::test

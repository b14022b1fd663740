#pragma once
// What the window benchmarks share: a quiet outside world, a main that keeps
// the run away from the user's files and keyring, and the resident size.
#include <QDateTime>
#include <functional>

#include "platform/Outside.h"

namespace bw {

// The real clock; dialogs, the shell, the system clock, the sleep lock and
// notifications do nothing.
class TBenchOutside final : public TOutside {
public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  int RunModal(QDialog&) override { return 0; }
  bool OpenWithShell(const QString&, const QString&) override { return false; }
  QString SetSystemClock(std::time_t) override { return QStringLiteral("not in a benchmark"); }
  bool IsConnected() override { return true; }
  QString HtmlProgram() override { return {}; }
  void TakeSleepInhibitor(const QString&, const QString&, std::function<void(const QString&)>) override {}
  void ReleaseSleepInhibitor() override {}
  void ShowNotification(const QString&, const QString&, std::function<void()>) override {}
};

// Runs the registered benchmarks offscreen inside one QApplication, with a
// temporary HOME and runtime folder and no session bus. `atEnd` runs before
// the application goes.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {});

// Resident memory of this process in MB.
double ResidentMB();

}  // namespace bw

#pragma once
// What the window benchmarks share: a quiet outside world, a main that keeps
// the run away from the user's files and keyring, and the resident size.
#include <QDateTime>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ground/ListRow.h"

#include "platform/Outside.h"

namespace bw {

// The real clock; dialogs, the shell, the system clock, the sleep lock and
// notifications do nothing.
class TBenchOutside final : public TOutside {
public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  std::chrono::microseconds NowMicros() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
  }
  int RunModal(QDialog&) override { return 0; }
  bool OpenWithShell(const QString&, const QString&) override { return false; }
  void SetSystemClock(std::chrono::microseconds, bool, TClockSetDone done) override {
    done(QStringLiteral("not in a benchmark"));
  }
  bool IsConnected() override { return true; }
  QString HtmlProgram() override { return {}; }
  void TakeSleepInhibitor(const QString&, const QString&,
                          std::function<void(const QString&)>) override {}
  void ReleaseSleepInhibitor() override {}
  void ShowNotification(const QString&, const QString&, std::function<void()>) override {}
};

// Runs the registered benchmarks offscreen inside one QApplication, with a
// temporary HOME and runtime folder and no session bus. `atEnd` runs before
// the application goes.
int RunBenchmarks(int argc, char** argv, const std::function<void()>& atEnd = {});

// `count` realistic rows: CP932 titles of three to six words, IDs of every
// server group, prices with thousands commas, remaining times in minutes,
// hours and days, end times. The same rows every run.
std::vector<ListRow> MakeBenchRows(int count);

// `count` threads spinning, one a core, for as long as it lives: a machine
// whose every core is busy besides the program.
class TBusyCores final {
public:
  explicit TBusyCores(int count);
  ~TBusyCores();
  TBusyCores(const TBusyCores&) = delete;
  TBusyCores& operator=(const TBusyCores&) = delete;

private:
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
};

// `count` spinning threads in another program, in a session of its own:
// every core busy with other work, as a build in a terminal beside the
// desktop is (the kernel schedules such a session as a group of its own).
// It is this executable again, which RunSpinnerIfAsked turns into the
// spinner; ended and reaped when this goes.
class TBusyProgram final {
public:
  explicit TBusyProgram(int count);
  ~TBusyProgram();
  TBusyProgram(const TBusyProgram&) = delete;
  TBusyProgram& operator=(const TBusyProgram&) = delete;

private:
  int pid = -1;
};
// First thing in main: when this process is a TBusyProgram's spinner, it
// spins until it is killed and never returns.
void RunSpinnerIfAsked(int argc, char** argv);

// The value at share `p` (0 to 1) of `v` sorted, nearest rank; 0 when empty.
double SortedPercentile(std::vector<double> v, double p);

// Resident memory of this process in MB.
double ResidentMB();

}  // namespace bw

#pragma once
// A world for tests: time moves only when the test says, dialogs are answered
// by a handler that may look at them first, shell and clock calls are recorded.
#include "platform/Outside.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

namespace bw {

class TFakeOutside final : public TOutside {
public:
  QDateTime now = QDateTime(QDate(2026, 12, 24), QTime(21, 30, 0));
  bool connected = true;
  QString clockError;  // what SetSystemClock answers; empty = success

  // Answers each modal dialog; by default Rejected (or "No" for a message box).
  std::function<int(QDialog&)> answer;

  struct ShellCall {
    QString target, program;
  };
  std::vector<ShellCall> shellCalls;
  struct ClockSet {
    std::chrono::microseconds shift;
    bool interactive;
  };
  std::vector<ClockSet> clockSets;  // every change asked for, allowed or not
  QStringList dialogTexts;          // a message box's text, or a dialog's title, in order

  QDateTime Now() override { return now; }
  int RunModal(QDialog& dialog) override;
  bool OpenWithShell(const QString& target, const QString& program = {}) override {
    shellCalls.push_back({target, program});
    return true;
  }
  // Answers at once; a set that succeeds moves `now` as the clock would.
  void SetSystemClock(std::chrono::microseconds shift, bool interactive,
                      TClockSetDone done) override {
    clockSets.push_back({shift, interactive});
    if (clockError.isEmpty())
      now = now.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(shift).count());
    done(clockError);
  }
  bool IsConnected() override { return connected; }
  QString htmlProgram;  // what HtmlProgram answers: none registered by default
  QString HtmlProgram() override { return htmlProgram; }

  // Every take and release of the sleep lock, in order ("take", "release"),
  // and whether it is held now. With `sleepRefusal` set a take is refused
  // with that reason and holds nothing.
  QStringList sleepCalls;
  bool sleepHeld = false;
  QString sleepWho, sleepWhy, sleepRefusal;
  void TakeSleepInhibitor(const QString& who, const QString& why,
                          std::function<void(const QString& reason)> refused) override;
  void ReleaseSleepInhibitor() override;

  struct Notification {
    QString summary, body;
    std::function<void()> clicked;
  };
  std::vector<Notification> notifications;
  void ShowNotification(const QString& summary, const QString& body,
                        std::function<void()> clicked) override {
    notifications.push_back({summary, body, std::move(clicked)});
  }
};

}  // namespace bw

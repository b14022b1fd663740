#pragma once
// What the program asks of the world around it. The window holds one of these;
// main.cpp wires the real one, tests pass a fake that sets the time, answers
// dialogs after looking at them and records what would have been opened.
#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>

class QDialog;

namespace bw {

class TOutside {
public:
  virtual ~TOutside() = default;

  // Local wall-clock time, as the clock texts and the timer see it.
  virtual QDateTime Now() = 0;
  // The same clock to the microsecond, since 1970, for aiming the tick; its
  // seconds turn where Now()'s do. By default Now() to the millisecond.
  virtual std::chrono::microseconds NowMicros() {
    return std::chrono::milliseconds(Now().toMSecsSinceEpoch());
  }

  // Runs a modal dialog or message box that the caller has filled, and
  // returns what exec() would: a QDialog::DialogCode, or for a QMessageBox
  // the QMessageBox::StandardButton pressed.
  virtual int RunModal(QDialog& dialog) = 0;

  // Opens a web address or a file through the desktop (browser, program
  // registered for the file). `program` is the desktop entry ID of a
  // registered program to open it with instead (as HtmlProgram gives);
  // empty means the desktop's choice. False when nothing opened.
  virtual bool OpenWithShell(const QString& target, const QString& program = {}) = 0;

  // The desktop entry ID of the program registered for HTML files; empty
  // when there is none.
  virtual QString HtmlProgram() = 0;

  // Moves the system clock (UTC) by `shift` from whatever it reads when the
  // change is made, so a wait for authorisation costs no accuracy. `done`
  // runs once, perhaps before this returns: empty on success, else the reason,
  // for the user to see. `interactive`: the desktop may ask the user to
  // authorise it.
  using TClockSetDone = std::function<void(const QString& error)>;
  virtual void SetSystemClock(std::chrono::microseconds shift, bool interactive,
                              TClockSetDone done) = 0;

  // Whether the machine has a network connection at all. Called on the
  // download workers' threads.
  virtual bool IsConnected() = 0;

  // Keeps the machine from going to sleep (logind's "sleep" lock, mode
  // "block", for `who` because of `why`) until released. Taking a held lock
  // does nothing. `refused` is told why when no lock can be had; it may run
  // later, once the answer comes.
  virtual void TakeSleepInhibitor(const QString& who, const QString& why,
                                  std::function<void(const QString& reason)> refused) = 0;
  virtual void ReleaseSleepInhibitor() = 0;

  // One notification on the desktop; `clicked` runs when the user clicks it.
  // Without a notification service nothing is shown.
  virtual void ShowNotification(const QString& summary, const QString& body,
                                std::function<void()> clicked) = 0;
};

}  // namespace bw

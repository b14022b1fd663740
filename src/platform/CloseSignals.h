#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the main thread. The handler
// only writes the signal number into a pipe (the one thing that is safe
// there); a socket notifier turns it into Requested() in the event loop.
#include <QObject>

class QSocketNotifier;

namespace bw {

class TCloseSignals final : public QObject {
  Q_OBJECT

public:
  // Installs the handlers (unless HoldEarly did); one instance at a time. A
  // signal held since HoldEarly counts as received at once. The destructor
  // puts the previous handlers back.
  explicit TCloseSignals(QObject* parent = nullptr);
  ~TCloseSignals() override;

  // The handlers, installed as the program's first step: a signal that comes
  // before the window watches is held in the pipe for the normal close
  // instead of ending the process by its default action.
  static void HoldEarly();

  // A signal has arrived (also before anyone connected to Requested).
  bool Received() const { return received_; }
  // The instance installed now, or nullptr: the window watches it from its
  // first step, so that start-up's own messages cannot hold a signal back.
  static TCloseSignals* Current();

  Q_SIGNAL void Requested(int signalNumber);

private:
  void Drain();

  QSocketNotifier* notifier_ = nullptr;
  bool received_ = false;
};

}  // namespace bw

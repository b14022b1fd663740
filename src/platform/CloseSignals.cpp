#include "platform/CloseSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace bw {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};
std::array<struct sigaction, 3> previous{};
int pipeFds[2] = {-1, -1};
// Signals not yet taken by the event loop. When the main thread is stuck and
// the user insists (a third signal), the default action ends the process.
std::atomic<int> unhandled{0};  // lock-free, so safe in a handler
TCloseSignals* current = nullptr;
bool installed = false;  // our handlers are in place; `previous` holds the ones before

// Empties the pipe; the last signal number read, 0 when none.
int ReadPipe() {
  unsigned char buffer[16];
  int last = 0;
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) last = buffer[n - 1];
  unhandled = 0;
  return last;
}

void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  if (unhandled.fetch_add(1) + 1 >= 3) {
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
  }
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
  errno = savedErrno;
}

// The pipe, then the handlers; false when no pipe can be made (the signals
// then keep their default action rather than vanish).
bool Install() {
  // The pipe outlives every instance: a handler may still run while one ends.
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  if (installed) return true;
  unhandled = 0;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &previous[i]);
  installed = true;
  return true;
}

}  // namespace

void TCloseSignals::HoldEarly() { Install(); }

TCloseSignals::TCloseSignals(QObject* parent) : QObject(parent) {
  if (!Install()) return;
  notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TCloseSignals::Drain);
  current = this;
  // Held since HoldEarly: received before anyone could listen.
  Drain();
}

TCloseSignals* TCloseSignals::Current() { return current; }

TCloseSignals::~TCloseSignals() {
  if (current == this) current = nullptr;
  if (!notifier_) return;
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous[i], nullptr);
  installed = false;
  ReadPipe();
}

void TCloseSignals::Drain() {
  const int last = ReadPipe();
  if (last == 0) return;
  received_ = true;
  emit Requested(last);
}

}  // namespace bw

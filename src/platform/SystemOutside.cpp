#include "platform/SystemOutside.h"
#include "platform/HtmlProgram.h"

#include <QDBusConnection>
#include "platform/Timedated.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QUrl>

#include <time.h>
#include <cerrno>
#include <cstring>

#include "platform/DesktopNotifier.h"
#include "platform/SleepInhibitor.h"

namespace bw {

TSystemOutside::TSystemOutside() = default;
TSystemOutside::~TSystemOutside() = default;

QDateTime TSystemOutside::Now() { return QDateTime::currentDateTime(); }

// The clock QDateTime reads, without its cut to the millisecond.
std::chrono::microseconds TSystemOutside::NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
}

int TSystemOutside::RunModal(QDialog& dialog) { return dialog.exec(); }

bool TSystemOutside::OpenWithShell(const QString& target, const QString& program) {
  if (!program.isEmpty()) return StartRegisteredProgram(program, target);
  const QUrl url = QUrl::fromUserInput(target, QString(), QUrl::AssumeLocalFile);
  return url.isValid() && QDesktopServices::openUrl(url);
}

QString TSystemOutside::HtmlProgram() {
  if (!Html) Html = std::make_unique<THtmlProgram>();
  return Html->Program();
}

void TSystemOutside::SetSystemClock(std::chrono::microseconds shift, bool interactive,
                                    TClockSetDone done) {
  // Where this process holds the right, at once; otherwise the system's time
  // service decides (it refuses while time synchronisation runs).
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long target =
      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec + shift.count() * 1000LL;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(target / 1000000000LL);
  ts.tv_nsec = static_cast<long>(target % 1000000000LL);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000L;
    --ts.tv_sec;
  }
  if (clock_settime(CLOCK_REALTIME, &ts) == 0) return done({});
  if (errno != EPERM) return done(QString::fromLocal8Bit(std::strerror(errno)));
  ShiftClockWithTimedated(shift, interactive, std::move(done));
}

// Connected means some interface other than loopback is up and running with
// an address that can reach past the link: that is what "no network at all"
// looks like on Linux. A link-local address alone (169.254.x.x, fe80::) is
// what an interface has when no network gave it one.
bool TSystemOutside::IsConnected() {
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& iface : interfaces) {
    const auto flags = iface.flags();
    if (flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (!ip.isNull() && !ip.isLinkLocal() && !ip.isLoopback()) return true;
    }
  }
  return false;
}

void TSystemOutside::TakeSleepInhibitor(const QString& who, const QString& why,
                                        std::function<void(const QString& reason)> refused) {
  if (!Inhibitor) Inhibitor = std::make_unique<TSleepInhibitor>(QDBusConnection::systemBus());
  Inhibitor->Take(who, why, std::move(refused));
}

void TSystemOutside::ReleaseSleepInhibitor() {
  if (Inhibitor) Inhibitor->Release();
}

void TSystemOutside::ShowNotification(const QString& summary, const QString& body,
                                      std::function<void()> clicked) {
  if (!Notifier) Notifier = std::make_unique<TDesktopNotifier>(QDBusConnection::sessionBus());
  Notifier->Show(summary, body, std::move(clicked));
}

}  // namespace bw

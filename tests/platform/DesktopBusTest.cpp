// The sleep lock and the notifications as they speak D-Bus: a private bus
// daemon, with stand-ins for logind and the notification service on it.
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/DesktopNotifier.h"
#include "platform/SleepInhibitor.h"

namespace bw {
namespace {

// A bus of the test's own: no service files, so nothing is started on it.
class PrivateBus {
public:
  // Every early return leaves address_ empty: no config file, no daemon to start, or no address
  // from it within five seconds. Up then says false and the fixture skips its tests instead of
  // failing them.
  PrivateBus() {
    const QString config = dir_.path() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(("<busconfig><type>session</type><listen>unix:path=" + dir_.path().toUtf8() +
                "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                "send_destination=\"*\"/>"
                "<allow own=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>"));
    file.close();
    // With --nofork the daemon stays the child that QProcess started, so the destructor's kill
    // reaches it. --print-address=1 writes the address to standard output, where readLine picks it
    // up.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                   QStringLiteral("--config-file=") + config});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_.readLine().trimmed());
  }
  // Qt keeps connections by name for the whole process. Without the disconnects the next test
  // would get this bus's dead "service" and "client" back from connectToBus instead of new ones.
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    daemon_.kill();
    daemon_.waitForFinished();
  }
  bool Up() const { return !address_.isEmpty(); }
  QDBusConnection Connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
  }

private:
  // Holds the config file and the bus socket. Declared before daemon_, so the folder is removed
  // after the process object is gone.
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
};

// logind's Inhibit: hands out the write end of a pipe and keeps the read
// end, which reads end-of-file once every copy of the lock is closed.
class StandInLogind final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
  QStringList args;
  // Stays -1 until a lock is handed out; owned here, and closed by the destructor or by the next
  // Inhibit.
  int readEnd = -1;
  bool deny = false;
  ~StandInLogind() override {
    if (readEnd >= 0) ::close(readEnd);
  }
  // True once nobody holds the lock any more (or it was never handed out).
  bool Released() const {
    if (readEnd < 0) return true;
    pollfd p{readEnd, POLLIN, 0};
    // A timeout of 0 makes this a look without waiting. Nothing is written to the pipe here, so
    // the hang-up, which comes when the last write end closes, is the event to look for.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
  }

public Q_SLOTS:
  QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                  const QString& mode) {
    // Noted before the refusal below, so a denied call leaves its arguments as well.
    args = {what, who, why, mode};
    if (deny) {
      // Once an error reply is sent, Qt ignores the slot's return value, so the empty descriptor
      // below never reaches the caller.
      sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Permission denied"));
      return {};
    }
    int fds[2];
    // O_CLOEXEC keeps both ends out of child processes. A write end inherited by one would keep
    // the pipe open and Released false after the real holder let go.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    if (readEnd >= 0) ::close(readEnd);
    readEnd = fds[0];
    QDBusUnixFileDescriptor lock(fds[1]);  // keeps a copy of its own
    ::close(fds[1]);
    return lock;
  }
};

// Records what it is asked to show and answers with an id the tests can foretell. It sends no
// signals itself; clicks and closings come from the fixture's Signal.
class StandInNotifications final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
  struct Shown {
    QString app, icon, summary, body;
    QStringList actions;
  };
  std::vector<Shown> shown;

public Q_SLOTS:
  uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap&, int) {
    shown.push_back({app, icon, summary, body, actions});
    // The new entry is already counted, so the first notification gets 41, the second 42 and the
    // third 43.
    return static_cast<uint>(shown.size()) + 40;
  }
};

class DesktopBus : public testing::Test {
protected:
  void SetUp() override {
    if (!bus.Up()) GTEST_SKIP() << "no dbus-daemon";
    service = bus.Connect(QStringLiteral("service"));
    client = bus.Connect(QStringLiteral("client"));
    ASSERT_TRUE(service.isConnected() && client.isConnected());
  }
  // The object goes on the bus before the name does, so whoever sees the name also finds the
  // object. A failed assertion leaves only this helper, and the test runs on with the failure
  // noted.
  void Serve(QObject* object, const QString& name, const QString& path) {
    ASSERT_TRUE(service.registerObject(path, object, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(name));
  }
  // Goes out on the connection that owns the service's name, as a signal of the real service
  // would.
  void Signal(const char* name, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                QStringLiteral("org.freedesktop.Notifications"),
                                                QString::fromLatin1(name));
    m.setArguments(args);
    service.send(m);
  }

  PrivateBus bus;
  // Not connected until SetUp. Declared after bus, so they are destroyed before it.
  QDBusConnection service{QString()};
  QDBusConnection client{QString()};
};

TEST_F(DesktopBus, TheSleepLockIsAskedForAsLogindWantsAndHeldUntilReleased) {
  StandInLogind logind;
  Serve(&logind, QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"));
  TSleepInhibitor inhibitor(client);
  QStringList refusals;
  const auto refused = [&refusals](const QString& why) { refusals << why; };

  inhibitor.Take(QStringLiteral("Bidwarden"), QStringLiteral("入札予約があります"), refused);
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.Held(); }, 5000));
  EXPECT_EQ(logind.args,
            (QStringList{QStringLiteral("sleep"), QStringLiteral("Bidwarden"),
                         QStringLiteral("入札予約があります"), QStringLiteral("block")}));
  EXPECT_FALSE(logind.Released());
  // A second take while held asks nothing.
  logind.args.clear();
  inhibitor.Take(QStringLiteral("Bidwarden"), QStringLiteral("入札予約があります"), refused);
  // Gives a call sent by mistake the time to arrive; without the wait the check below would pass
  // too early.
  QTest::qWait(50);
  EXPECT_TRUE(logind.args.isEmpty());

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.Held());
  // Checked without a wait: the descriptor has to be closed by the time Release returns.
  EXPECT_TRUE(logind.Released());
  EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(DesktopBus, AReleaseBeforeLogindAnswersLetsTheLockGoWhenItComes) {
  StandInLogind logind;
  Serve(&logind, QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"));
  TSleepInhibitor inhibitor(client);
  inhibitor.Take(QStringLiteral("Bidwarden"), QStringLiteral("x"), {});
  // No event loop has run since Take, so the reply cannot have been read yet and there is no
  // descriptor to close.
  inhibitor.Release();
  // This wait must come first. Released is also true while no lock was handed out, so the next
  // wait alone would pass before logind was even asked.
  ASSERT_TRUE(QTest::qWaitFor([&] { return logind.readEnd >= 0; }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return logind.Released(); }, 5000));
  EXPECT_FALSE(inhibitor.Held());
}

TEST_F(DesktopBus, WithoutLogindOrWhenDeniedTheTakeIsRefusedWithTheReason) {
  for (bool denying : {false, true}) {
    SCOPED_TRACE(denying ? "denied" : "no logind");
    StandInLogind logind;
    // Matters only in the second pass; in the first the object is not on the bus, and the refusal
    // comes from the missing name.
    logind.deny = true;
    if (denying)
      Serve(&logind, QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"));
    TSleepInhibitor inhibitor(client);
    QStringList refusals;
    inhibitor.Take(QStringLiteral("Bidwarden"), QStringLiteral("x"),
                   [&refusals](const QString& why) { refusals << why; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusals.isEmpty(); }, 5000));
    EXPECT_FALSE(inhibitor.Held());
    if (denying) {
      EXPECT_EQ(refusals, QStringList{QStringLiteral("Permission denied")});
      service.unregisterService(QStringLiteral("org.freedesktop.login1"));
      service.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    }
  }
}

TEST_F(DesktopBus, ANotificationCarriesItsTextsAndItsClickRunsOnce) {
  StandInNotifications notifications;
  Serve(&notifications, QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"));
  TDesktopNotifier notifier(client);
  int clicksA = 0, clicksB = 0, clicksC = 0;
  notifier.Show(QStringLiteral("入札成功"), QStringLiteral("ニコン F3"), [&] { ++clicksA; });
  notifier.Show(QStringLiteral("まもなく終了します"), QStringLiteral("b"), [&] { ++clicksB; });
  notifier.Show(QStringLiteral("c"), QStringLiteral("c"), [&] { ++clicksC; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.shown.size() == 3; }, 5000));
  const auto& first = notifications.shown[0];
  EXPECT_EQ(first.app, QStringLiteral("Bidwarden"));
  EXPECT_EQ(first.icon, QStringLiteral("bidwarden"));
  EXPECT_EQ(first.summary, QStringLiteral("入札成功"));
  EXPECT_EQ(first.body, QStringLiteral("ニコン F3"));
  // "default" is the action a notification service reports when the notification itself is
  // clicked.
  EXPECT_TRUE(first.actions.contains(QStringLiteral("default")));
  QTest::qWait(50);  // the ids are known once the replies are read

  Signal("ActionInvoked", {41u, QStringLiteral("default")});
  Signal("ActionInvoked", {41u, QStringLiteral("default")});  // gone after its click
  Signal("ActionInvoked", {42u, QStringLiteral("other")});    // not a click on it
  Signal("NotificationClosed", {43u, 2u});
  Signal("ActionInvoked", {43u, QStringLiteral("default")});  // closed before
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicksA == 1; }, 5000));
  // The wait above ends with the first click; this one lets the other four signals arrive, so that
  // the zero counts mean something.
  QTest::qWait(100);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 0);
  EXPECT_EQ(clicksC, 0);
  // The other action did not use the notification up: a real click on 42 still runs its callback.
  Signal("ActionInvoked", {42u, QStringLiteral("default")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicksB == 1; }, 5000));
}

TEST_F(DesktopBus, ASellersMarkupReachesTheNotificationServiceAsText) {
  StandInNotifications notifications;
  Serve(&notifications, QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"));
  TDesktopNotifier notifier(client);
  notifier.Show(QStringLiteral("<b>a</b>&b"),
                QStringLiteral("<img src=\"file:///etc/x.png\"> 傘&amp;帽子\n入札額 1000"), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.shown.size() == 1; }, 5000));
  // The title is escaped like the body. The ampersand must be replaced first, or the ones in
  // "&lt;" and "&gt;" would be escaped again.
  EXPECT_EQ(notifications.shown[0].summary, QStringLiteral("&lt;b&gt;a&lt;/b&gt;&amp;b"));
  // An entity already in the title is shown as the seller wrote it, too.
  EXPECT_EQ(notifications.shown[0].body,
            QStringLiteral("&lt;img src=\"file:///etc/x.png\"&gt; 傘&amp;amp;帽子\n入札額 1000"));
}

TEST_F(DesktopBus, WithoutANotificationServiceNothingIsShownAndNothingBreaks) {
  TDesktopNotifier notifier(client);
  int clicks = 0;
  notifier.Show(QStringLiteral("a"), QStringLiteral("b"), [&] { ++clicks; });
  // Time for the bus's error reply to come back and be handled.
  QTest::qWait(200);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace bw

#include "DesktopBusTest.moc"

// The desktop's part in the real window: the sleep lock as reservations come
// and go, notifications for each kind of event, and the report of
// reservations missed while the program was not running. Time moves through
// the fake outside world, which also records every take, release and
// notification.
#include <QString>

#include <QTemporaryDir>
#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/StartUpMessages.h"
#include "support/TestFiles.h"
#include "support/WindowDriver.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace bw {
namespace {

class DesktopWindow : public ::testing::Test {
protected:
  QTemporaryDir folder;
  TFakeOutside fake;  // 12/24 21:30:00
  std::unique_ptr<test::TWindowDriver> window;
  std::vector<std::string> handedOn;  // seconds the tick handed to the trigger

  void Start() {
    window = std::make_unique<test::TWindowDriver>(fake, folder.path());
    window->HoldTick();
    // Nothing here is to reach the service; a bid that fired would stay on loopback.
    TAppSettings& s = window->Settings();
    s.ConnectCheck = false;
    s.Alive = true;
    s.Name = "127.0.0.1";
    s.Port = 9;
    window->Engine().Reservations().TriggerSeen = [this](std::string_view t) {
      handedOn.emplace_back(t);
    };
  }
  void TearDown() override { window.reset(); }

  static ListRow Reservation(const std::string& id, const std::string& time,
                             const char* state = "入札待ち") {
    return ListRow{Sj("品物 ") + id, {id, "12/25 10:00:00", "1000", time, Sj(state), "1"}, 0};
  }
  TListModel& Reservations() { return window->List(ListIndex::Reservations); }
  void Tick(int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      fake.now = fake.now.addSecs(1);
      window->Tick();
    }
  }
  QStringList Summaries() const {
    QStringList s;
    for (const auto& n : fake.notifications) s << n.summary;
    return s;
  }
  QString LogText() { return window->LogText(); }
  void WriteReservationFile(const std::vector<ListRow>& rows) {
    std::string file;
    for (const ListRow& r : rows) AppendListLine(file, r);
    ASSERT_TRUE(WriteBytes(folder.path() + QStringLiteral("/DATA/log6.csv"), file));
  }
};

const QStringList kTake{QStringLiteral("take")};

// The rule over the list's own changes and the passing time; the commands
// that make those changes are followed in the bidding window's tests.
TEST_F(DesktopWindow, TheSleepLockFollowsTheReservationsThatWait) {
  Start();
  EXPECT_TRUE(fake.sleepCalls.isEmpty());

  Reservations().AppendRow(Reservation("r1", "12/24 21:31:00"));
  EXPECT_EQ(fake.sleepCalls, kTake);
  Reservations().AppendRow(Reservation("r2", "12/24 22:00:00"));
  EXPECT_EQ(fake.sleepCalls, kTake);
  Reservations().RemoveRows(1, 1);
  // A second already past: nothing waits.
  Reservations().SetSubItem(0, 3, "12/24 21:00:00");
  EXPECT_EQ(fake.sleepCalls, (QStringList{QStringLiteral("take"), QStringLiteral("release")}));
  Reservations().SetSubItem(0, 3, "12/24 21:31:00");
  EXPECT_TRUE(fake.sleepHeld);

  // Fired: the bid in flight keeps the machine awake; its result lets go at once.
  Reservations().SetSubItem(0, 4, Sj("入札中"));
  Tick(60);
  EXPECT_TRUE(fake.sleepHeld);
  Reservations().SetSubItem(0, 4, Sj("入札成功"));
  EXPECT_FALSE(fake.sleepHeld);
  EXPECT_EQ(fake.sleepCalls.size(), 4);

  // A bid that never records its result holds it for its five minutes only.
  Reservations().AppendRow(Reservation("r3", "12/24 21:31:10"));
  Reservations().SetSubItem(1, 4, Sj("入札中"));
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 36, 5));
  Tick(4);
  EXPECT_TRUE(fake.sleepHeld);
  Tick(2);
  EXPECT_FALSE(fake.sleepHeld);

  // Its bid fails here (nobody listens on the port): without a result the
  // row holds it for the five minutes; a clock step past them lets go in the
  // next tick.
  Reservations().AppendRow(Reservation("r4", "12/24 21:36:20"));
  EXPECT_TRUE(fake.sleepHeld);
  Reservations().SetSubItem(2, 4, Sj("入札待ち"));  // unchanged state, another change
  Tick(20);
  EXPECT_TRUE(fake.sleepHeld);
  fake.now = fake.now.addSecs(300);  // a clock step past its bid time
  Tick();
  EXPECT_FALSE(fake.sleepHeld);
  EXPECT_EQ(fake.sleepCalls.count(QStringLiteral("take")),
            fake.sleepCalls.count(QStringLiteral("release")));
}

TEST_F(DesktopWindow, AWaitingReservationInTheListFileHoldsTheLockFromTheStartUntilTheClose) {
  WriteReservationFile({Reservation("r1", "12/25 09:00:00")});
  Start();
  EXPECT_EQ(fake.sleepCalls, kTake);
  EXPECT_TRUE(window->Close());
  EXPECT_EQ(fake.sleepCalls, (QStringList{QStringLiteral("take"), QStringLiteral("release")}));
  // Nothing is taken once the window closes.
  Reservations().AppendRow(Reservation("r2", "12/25 09:10:00"));
  EXPECT_EQ(fake.sleepCalls.size(), 2);
}

TEST_F(DesktopWindow, WithoutLogindTheRefusalIsLoggedOnceAndTheProgramGoesOn) {
  fake.sleepRefusal =
      QStringLiteral("The name org.freedesktop.login1 was not provided by any .service files");
  Start();
  for (int round = 0; round < 2; ++round) {
    Reservations().AppendRow(Reservation("r1", "12/24 21:40:00"));
    Reservations().RemoveRows(0, 1);
  }
  EXPECT_EQ(fake.sleepCalls.count(QStringLiteral("take")), 2);
  EXPECT_EQ(LogText().count(QStringLiteral("スリープを止められません")), 1)
      << LogText().toStdString();
  EXPECT_TRUE(LogText().contains(fake.sleepRefusal));
}

TEST_F(DesktopWindow, EndAlertsAndBiddingPriceChangesReachTheDesktopAndAClickOpensTheItem) {
  Start();
  window->Settings().BiddingCountDown = true;
  window->Settings().BiddingCount = 15;
  TListModel& bidding = window->List(ListIndex::Bidding);
  TListModel& watch = window->List(ListIndex::Watch);
  bidding.AppendRow(
      ListRow{Sj("ニコン F3"), {"b1", Sj("1,000 円"), "-", "-", "12/24 21:45:00"}, 0});
  watch.AppendRow(ListRow{Sj("腕時計"), {"w1", Sj("500 円"), "-", "-", "12/24 22:00:00"}, 0});
  Tick(1);  // 21:30:01, past the alert second 21:30:00
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 29, 59));
  window->Tick();
  Tick(1);
  ASSERT_EQ(Summaries(), QStringList{QStringLiteral("まもなく終了します")});
  EXPECT_EQ(fake.notifications[0].body, QStringLiteral("ニコン F3\n12/24 21:45:00"));

  // Price changes: the bidding list's reach the desktop whatever the
  // browser and mail alerts say; the watch list's do not.
  window->Settings().BiddingPrice2 = false;
  window->Settings().BidUpdateMail = false;
  // (one snapshot at a time, as each list's refresh takes it)
  window->Engine().Refresh().TakeSnapshot(ListIndex::Watch);
  watch.SetSubItem(0, 1, Sj("900 円"));
  window->Engine().Refresh().MergePriceChanges(ListIndex::Watch);
  window->Engine().Refresh().TakeSnapshot(ListIndex::Bidding);
  bidding.SetSubItem(0, 1, Sj("1,200 円"));
  window->Engine().Refresh().MergePriceChanges(ListIndex::Bidding);
  ASSERT_EQ(Summaries(), (QStringList{QStringLiteral("まもなく終了します"),
                                      QStringLiteral("価格が変わりました")}));
  EXPECT_EQ(fake.notifications[1].body, QStringLiteral("ニコン F3\n1,200 円"));

  // A click opens the item page, as the list's own command does.
  const std::size_t opened = fake.shellCalls.size();
  fake.notifications[1].clicked();
  ASSERT_EQ(fake.shellCalls.size(), opened + 1);
  EXPECT_EQ(fake.shellCalls.back().target, QStr(*ItemPageBrowserUrl("b1")));

  // Notify off: nothing more reaches the desktop; a click after the close opens nothing.
  window->Settings().Notify = false;
  bidding.SetSubItem(0, 1, Sj("1,500 円"));
  window->Engine().Refresh().TakeSnapshot(ListIndex::Bidding);
  bidding.SetSubItem(0, 1, Sj("1,800 円"));
  window->Engine().Refresh().MergePriceChanges(ListIndex::Bidding);
  EXPECT_EQ(fake.notifications.size(), 2u);
  EXPECT_TRUE(window->Close());
  fake.notifications[0].clicked();
  EXPECT_EQ(fake.shellCalls.size(), opened + 1);
}

TEST_F(DesktopWindow, ReservationsMissedWhileNotRunningAreReportedOnceAndNeverFire) {
  // Now is 12/24 21:30:00.
  WriteReservationFile({
      Reservation("m1", "12/24 21:29:59"),                // a second ago: missed
      Reservation("f1", "12/24 21:31:30"),                // ahead: waits
      Reservation("m2", "12/01 08:00:00"),                // 23 days ago: missed
      Reservation("old", "10/01 08:00:00"),               // past the 30 days: not reported
      Reservation("done", "12/24 21:00:00", "入札成功"),  // has its result
      Reservation("firing", "12/24 21:10:00", "入札中"),  // fired before
  });
  const std::string before = ReadBytes(folder.path() + QStringLiteral("/DATA/log6.csv"));
  Start();
  ASSERT_TRUE(test::LetStartUpMessagesCome(*window));
  // One message, the first box of the start (before the credentials prompt).
  const QString heading = QStringLiteral("起動していない間に予約時刻を過ぎた予約があります");
  ASSERT_FALSE(fake.dialogTexts.isEmpty());
  const QString message = fake.dialogTexts.front();
  EXPECT_TRUE(message.startsWith(heading)) << message.toStdString();
  EXPECT_EQ(fake.dialogTexts.filter(heading).size(), 1);
  EXPECT_TRUE(message.contains(QStringLiteral("12/24 21:29:59 m1 品物 m1")));
  EXPECT_TRUE(message.contains(QStringLiteral("12/01 08:00:00 m2 品物 m2")));
  for (const char* other : {"f1", "old", "done", "firing"})
    EXPECT_FALSE(message.contains(QLatin1String(other))) << other;
  EXPECT_EQ(LogText().count(QStringLiteral("予約時刻を過ぎた予約: ")), 2);
  ASSERT_EQ(Summaries(), (QStringList{QStringLiteral("予約時刻を過ぎた予約があります"),
                                      QStringLiteral("予約時刻を過ぎた予約があります")}));
  EXPECT_EQ(fake.notifications[0].body, QStringLiteral("品物 m1\n12/24 21:29:59"));

  // They keep their state, and the trigger is never handed their seconds.
  Tick(40);
  EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), "12/24 21:29:59"), 0);
  EXPECT_EQ(std::count(handedOn.begin(), handedOn.end(), "12/24 21:30:30"), 1);
  EXPECT_EQ(Reservations().Row(1).SubItems[4], Sj("入札待ち"));
  for (int i = 0; i < Reservations().RowCount(); ++i)
    if (Reservations().Row(i).SubItems[0][0] == 'm') {
      EXPECT_EQ(Reservations().Row(i).SubItems[4], Sj("入札待ち"));
    }
  ASSERT_EQ(window->Engine().Lists().SaveListFiles(), std::vector<std::string>{});
  EXPECT_EQ(ReadBytes(folder.path() + QStringLiteral("/DATA/log6.csv")), before);
  // Once: the ticks after the start say nothing more.
  EXPECT_EQ(fake.dialogTexts.filter(heading).size(), 1);
  EXPECT_EQ(fake.notifications.size(), 2u);
}

}  // namespace
}  // namespace bw

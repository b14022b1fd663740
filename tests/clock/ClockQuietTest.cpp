// The clock adjustment and the quiet window before a scheduled bid, in the
// real window against the in-process stand-in: no SNTP request goes out and
// nothing is set from three seconds before a reservation's second until its
// place-bid has gone; the adjustment is made afresh after it. Time moves only
// when the test says.
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "Sim.h"
#include "engine/clock/ClockAdjust.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/SimWindow.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

const QDate kDay(2026, 7, 20);

class ClockQuiet : public test::TSimWindowTest {
protected:
  void SetUp() override {
    fake.now = At(23, 14, 50);
    TSimWindowTest::SetUp();
    TAppSettings& s = window->Settings();
    s.WatchInitTime = s.BiddingInitTime = s.SellingInitTime = 0;
    s.WatchDetailInitTime = s.BiddingDetailInitTime = 0;
    s.BiddingPrice1 = s.BiddingPrice2 = s.BidUpdateMail = false;
    s.AutoAdjust = true;
    s.HostName = "127.0.0.1";
    s.HostPort = std::to_string(service.SntpPort());
    s.SNTPTimeOut = 5;
    window->Engine().Refresh().ResetRefreshCountdowns();
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
    sim::Auction a;  // at 1,000 yen, as the sim's auctions start
    a.id = "b101";
    a.title = "item b101";
    a.seller = "bob";
    a.start = service.Clock().Now() - 24h;
    a.end = service.Clock().Now() + 40min;
    service.PutAuction(a);
    window->List(ListIndex::Reservations)
        .AppendRow(
            ListRow{"item b101",
                    {"b101", "07/20 23:30:00", "1500", "07/20 23:15:00", Sj("入札待ち"), "1"},
                    0});
  }

  static QDateTime At(int h, int m, int s) { return QDateTime(kDay, QTime(h, m, s)); }
  void SetNow(const QDateTime& t) {
    fake.now = t;
    service.Clock().Set(sim::FromUnixSeconds(t.toSecsSinceEpoch()));
    // The time server a little ahead of this machine's real clock, whatever
    // the service's frozen one says: an offset the program sets.
    service.Sntp().SetOffset(std::chrono::duration_cast<std::chrono::microseconds>(
        sim::SimClock::System() + 1500ms - service.Clock().Now()));
  }
  TClockAdjust& Clock() { return window->Engine().Clock(); }
  bool QuietOpen() { return window->Engine().Quiet().QuietWindowOpen(); }
  std::vector<sim::SntpRequest> Asked() { return service.Sntp().Requests(); }
  // When the place-bid request reached the service.
  sim::TimePoint PlaceBidArrived() {
    for (const auto& r : service.Requests())
      if (r.path == "/jp/config/placebid") return r.wallTime;
    ADD_FAILURE() << "no place-bid";
    return {};
  }
  // The second comes, the bid goes, and the adjustment that waited for it
  // makes its four exchanges, all after the place-bid, and sets the clock once.
  void BidThenAdjusted(std::size_t askedBefore, bool interactive) {
    SetNow(At(23, 15, 0));
    window->Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Clock().Running(); }, 15000));
    EXPECT_FALSE(QuietOpen());
    EXPECT_EQ(window->List(ListIndex::Reservations).Row(0).SubItems.at(4), Sj("入札成功"));
    const auto asked = Asked();
    ASSERT_EQ(asked.size(), askedBefore + 4);
    const sim::TimePoint placeBid = PlaceBidArrived();
    for (std::size_t i = askedBefore; i < asked.size(); ++i)
      EXPECT_GT(asked[i].wallTime, placeBid) << i;
    ASSERT_EQ(fake.clockSets.size(), 1u);
    EXPECT_EQ(fake.clockSets[0].interactive, interactive);
  }
  bool LogSaysItWaits() {
    return window->LogText().contains(
        QString::fromUtf8("入札直前のため、時計合わせは入札の後に行います"));
  }
};

TEST_F(ClockQuiet, TheReMeasureDueInTheWindowWaitsForThePlaceBidThenMakesItsExchanges) {
  SetNow(At(23, 14, 58));
  ASSERT_TRUE(QuietOpen());
  Clock().RemeasureTimer();
  EXPECT_TRUE(Clock().Running());
  QTest::qWait(1500);  // past a retry or so
  EXPECT_TRUE(Asked().empty());
  EXPECT_TRUE(fake.clockSets.empty());
  EXPECT_TRUE(LogSaysItWaits());

  BidThenAdjusted(0, false);
  EXPECT_TRUE(window->LogText().contains(QString::fromUtf8("4/4回の応答で往復最短")))
      << window->LogText().toStdString();
}

TEST_F(ClockQuiet, AWindowThatOpensBetweenExchangesStopsThemAndTheAdjustmentIsMadeAfresh) {
  SetNow(At(23, 14, 55));
  ASSERT_FALSE(QuietOpen());
  // The first answer lost: the second request would go a second later, in the window.
  service.Sntp().PlanAnswers({{0us, true}});
  Clock().AdjustClock(TClockAdjust::TAudience::User);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Asked().size() == 1; }, 5000));
  SetNow(At(23, 14, 58));
  QTest::qWait(1500);
  EXPECT_EQ(Asked().size(), 1u);
  EXPECT_TRUE(Clock().Running());
  EXPECT_TRUE(fake.clockSets.empty());
  EXPECT_TRUE(LogSaysItWaits());

  BidThenAdjusted(1, true);
  // Nothing for the user to answer: the wait is the log's.
  QStringList shown = fake.dialogTexts;
  shown.removeAll(QString::fromUtf8("受信ポート番号の指定に失敗"));
  EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace bw

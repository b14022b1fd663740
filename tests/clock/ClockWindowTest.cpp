// The clock adjustment and the options dialog in the real window: the
// stand-in's time server on loopback a known offset ahead, the outside world
// faked (it records what the program would set the clock by, and can refuse).
#include <QButtonGroup>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "OffsetBound.h"
#include "Sim.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/WindowDriver.h"
#include "window/dialogs/OptionBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kAhead = 2345000;  // the time server's lead, in microseconds

class ClockWindow : public ::testing::Test {
protected:
  sim::Sim service;
  QTemporaryDir folder;
  TFakeOutside fake;
  std::unique_ptr<test::TWindowDriver> window;
  std::vector<std::string> triggered;  // clock texts handed to the reservation trigger

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.Sntp().SetOffset(2345000us);
    fake.answer = [](QDialog&) { return QMessageBox::Ok; };
  }
  void TearDown() override {
    window.reset();
    service.Stop();
  }
  void Open() {
    window = std::make_unique<test::TWindowDriver>(fake, folder.path());
    window->HoldTick();
    Point(window->Settings());
    window->Engine().Reservations().TriggerSeen = [this](std::string_view t) {
      triggered.emplace_back(t);
    };
  }
  void Point(TAppSettings& s) const {
    s.HostName = "127.0.0.1";
    s.HostPort = std::to_string(service.SntpPort());
    s.SNTPTimeOut = 5;
    s.ConnectCheck = false;
    s.Alive = true;
    s.Name = "127.0.0.1";
    s.Port = service.HttpPort();
  }
  TClockAdjust& Clock() { return window->Engine().Clock(); }
  bool NoTransfer() { return !window->Engine().Transfers().AnyTransferRunning(); }
  void Adjust() {
    Clock().AdjustClock(TClockAdjust::TAudience::User);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Clock().Running(); }, 15000));
  }
  // What the user was shown, less the bind notice the loopback server's own
  // port causes.
  QStringList Shown() const {
    QStringList texts = fake.dialogTexts;
    texts.removeAll(QString::fromUtf8("受信ポート番号の指定に失敗"));
    return texts;
  }
  QString LogText() { return window->LogText(); }
  // The exchange the last adjustment took its offset from.
  TSntpMeasure Measured() {
    EXPECT_TRUE(Clock().State().LastMeasure.has_value());
    return Clock().State().LastMeasure.value_or(TSntpMeasure{});
  }
  // Its log line, as the user reads it: signed seconds and the round trip.
  QString MeasureLine() {
    const TSntpMeasure m = Measured();
    char text[80];
    std::snprintf(text, sizeof text, "%+.3f秒 往復 %.1fミリ秒",
                  static_cast<double>(m.offsetMicros) / 1e6,
                  static_cast<double>(m.roundTripMicros) / 1000.0);
    return QString::fromUtf8("時刻のずれ ") + QString::fromUtf8(text);
  }
  void AddReservation(const char* state) {
    window->List(ListIndex::Reservations)
        .AppendRow(
            ListRow{"item", {"a1", "12/24 22:00:00", "1000", "12/24 21:45:00", Sj(state), "1"}, 0});
  }
};

TEST_F(ClockWindow, SetWhenAllowedByTheMeasuredOffsetAndTheAlwaysChoiceTakesAnHour) {
  Open();
  // Each set is the offset of its own exchange, less the summer-time choice's
  // hour; the offset is the server's lead to within half that round trip.
  struct Case {
    std::int32_t summerTime;
    std::int64_t hour;
  };
  const Case cases[] = {{1, 0},
                        {2, 3600},
                        {0, 0}};  // none, always, automatic (the clock is set in UTC)
  for (const Case& c : cases) {
    window->Settings().SummerTime = c.summerTime;
    const std::size_t before = fake.clockSets.size();
    Adjust();
    ASSERT_EQ(fake.clockSets.size(), before + 1) << c.summerTime;
    const TSntpMeasure m = Measured();
    EXPECT_TRUE(OffsetWithinHalfRoundTrip(kAhead, m)) << c.summerTime;
    EXPECT_EQ(fake.clockSets.back().shift.count(), m.offsetMicros - c.hour * 1000000)
        << c.summerTime;
    EXPECT_TRUE(fake.clockSets.back().interactive);
    EXPECT_EQ(Clock().State().Correction, 0us);
    EXPECT_TRUE(LogText().contains(MeasureLine())) << LogText().toStdString();
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(LogText().count(QString::fromUtf8("時計を合わせました")), 3);
}

TEST_F(ClockWindow,
       WhenRefusedTheCorrectedClockDrivesPanel3FiresAReservationInItsSecondAndShowsInTheDialog) {
  fake.clockError = QStringLiteral("Operation not permitted");
  Open();
  Adjust();
  ASSERT_EQ(fake.clockSets.size(), 1u);
  EXPECT_EQ(Shown(),
            QStringList{QString::fromUtf8("Error: 時計の設定に失敗（Operation not permitted）")});
  const auto correction = Clock().State().Correction;
  EXPECT_EQ(correction.count(), Measured().offsetMicros);
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(kAhead, Measured()));
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("補正して動作します")));

  // A scheduled bid for 21:30:00, signed in.
  service.AddAccount("alice", "pw123");
  service.SignInBrowser("alice");
  window->Session().LoginID = "alice";
  window->Session().Password = "pw123";
  sim::Auction a;
  a.id = "b101";
  a.title = "item";
  a.seller = "bob";
  a.price = a.startPrice = 1000;
  a.start = service.Clock().Now() - 24h;
  a.end = service.Clock().Now() + 24h;
  service.PutAuction(a);
  window->List(ListIndex::Reservations)
      .AppendRow(ListRow{"item",
                         {"b101", "12/24 21:45:00", "1500", "12/24 21:30:00", Sj("入札待ち"), "1"},
                         0});
  const auto previews = [&] {
    int n = 0;
    for (const auto& r : service.Requests()) n += r.path == "/jp/show/bid_preview";
    return n;
  };

  // The PC reads 21:29:57 and a little, the service 2.345 s more: the bid
  // fires when the corrected clock reaches 21:30:00, by the PC's 21:29:57.7.
  const qint64 corr = std::llround(static_cast<double>(correction.count()) / 1000.0);
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 29, 59)).addMSecs(950 - corr);
  window->Tick();
  EXPECT_EQ(window->Panel(3), QStringLiteral("12/24 21:29:59"));
  EXPECT_EQ(previews(), 0);
  fake.now = fake.now.addMSecs(100);  // 50 ms past 21:30:00 by the service's clock
  window->Tick();
  EXPECT_EQ(window->Panel(3), QStringLiteral("12/24 21:30:00"));
  // 21:29:59 was start-up's, before the trigger's first second.
  EXPECT_EQ(triggered, std::vector<std::string>{"12/24 21:30:00"});
  // What the cache rule compares with.
  EXPECT_EQ(window->Engine().Run().ClockText(), "12/24 21:30:00");
  ASSERT_TRUE(QTest::qWaitFor([&] { return NoTransfer() && previews() == 1; }, 15000));
  EXPECT_LT(fake.now.time(), QTime(21, 29, 58));  // the PC's own clock is not there yet

  // The options dialog's clock too.
  bool looked = false;
  fake.answer = [&](QDialog& d) {
    if (auto* box = qobject_cast<TOptionBox*>(&d)) {
      EXPECT_EQ(box->Edit9->text(), QStringLiteral("12/24 21:30:00"));
      looked = true;
    }
    return int(QDialog::Rejected);
  };
  ASSERT_TRUE(window->Trigger("O1"));
  EXPECT_TRUE(looked);

  // A later success hands the time back to the PC clock.
  fake.clockError.clear();
  Adjust();
  EXPECT_EQ(Clock().State().Correction, 0us);
}

TEST_F(ClockWindow, AnOffsetBeyondAThousandSecondsMovesNeitherTheClockNorTheCorrection) {
  struct Case {
    const char* what;
    std::chrono::microseconds offset;
    bool applied;
  };
  const Case cases[] = {
      {"five hours ahead", 5h, false},
      {"2000 s behind", -2000s, false},
      {"999 s ahead", 999s, true},
      {"999 s behind", -999s, true},
  };
  const QString why = QString::fromUtf8("時刻のずれが大きすぎるため時計を合わせません");
  for (const bool allowed : {false, true}) {
    fake.clockError = allowed ? QString() : QStringLiteral("Operation not permitted");
    Open();
    // A correction the program already runs by, from a sane server.
    service.Sntp().SetOffset(2345000us);
    Adjust();
    const auto before = Clock().State().Correction;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) +
                   (allowed ? ", clock may be set" : ", clock may not be set"));
      service.Sntp().SetOffset(c.offset);
      fake.dialogTexts.clear();
      const std::size_t sets = fake.clockSets.size(), notices = fake.notifications.size();
      const QDateTime pcTime = fake.now;
      Adjust();
      EXPECT_TRUE(OffsetWithinHalfRoundTrip(c.offset.count(), Measured()));
      if (c.applied) {
        ASSERT_EQ(fake.clockSets.size(), sets + 1);
        EXPECT_EQ(fake.clockSets.back().shift.count(), Measured().offsetMicros);
        EXPECT_EQ(Clock().State().Correction.count(), allowed ? 0 : Measured().offsetMicros);
        EXPECT_FALSE(Shown().join(QLatin1Char('|')).contains(why));
        EXPECT_EQ(fake.notifications.size(), notices);
        // Back to the sane server, so that the next case starts from its correction.
        service.Sntp().SetOffset(2345000us);
        Adjust();
        fake.now = pcTime;
      } else {
        EXPECT_EQ(fake.clockSets.size(), sets);  // nothing asked of the system clock
        EXPECT_EQ(Clock().State().Correction, before);
        EXPECT_EQ(fake.now, pcTime);
        ASSERT_EQ(Shown().size(), 1);
        EXPECT_TRUE(Shown()[0].startsWith(why)) << Shown()[0].toStdString();
        ASSERT_EQ(fake.notifications.size(), notices + 1);
        EXPECT_TRUE(fake.notifications.back().body.startsWith(why));
        EXPECT_EQ(LogText().count(why), static_cast<int>(&c - cases) + 1);
      }
    }
    window.reset();
    fake.clockSets.clear();
    fake.notifications.clear();
  }
}

TEST_F(ClockWindow, NothingIsSentWithoutAHostAndAFailedExchangeChangesNothing) {
  Open();
  window->Settings().HostName.clear();
  Adjust();
  QTest::qWait(50);
  EXPECT_TRUE(service.Sntp().Requests().empty());
  EXPECT_TRUE(fake.dialogTexts.isEmpty());

  Point(window->Settings());
  window->Settings().SNTPTimeOut = 1;
  service.Sntp().SetSilent(true);
  Adjust();
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("Error: タイムアウトしました")});
  EXPECT_TRUE(fake.clockSets.empty());
  EXPECT_EQ(Clock().State().Correction, 0us);

  fake.dialogTexts.clear();
  window->Settings().HostPort = "ntp";
  Adjust();
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("Error: ポート番号が数字ではありません")});
  EXPECT_TRUE(fake.clockSets.empty());
}

TEST_F(ClockWindow, AtStartUpTheWindowAndTickComeFirstAndTheMessagesAfter) {
  {
    // A settings file asking for the adjustment, with a server that is silent.
    TAppSettings s;
    Point(s);
    QFile ini(folder.path() + QStringLiteral("/Bidwarden.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        ("[Option]\nAutoAdjust=1\nHostName=127.0.0.1\nHostPort=" + s.HostPort + "\nSNTPTimeOut=1\n")
            .c_str());
  }
  service.Sntp().SetSilent(true);
  window = std::make_unique<test::TWindowDriver>(fake, folder.path());
  // Built and ticking, and nobody asked anything yet.
  EXPECT_TRUE(window->Engine().Tick().Timer1.isActive());
  EXPECT_TRUE(fake.dialogTexts.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown().isEmpty(); }, 5000));
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("Error: タイムアウトしました")});
  EXPECT_EQ(service.Sntp().Requests().size(), 1u);
}

TEST_F(ClockWindow, WhileAReservationWaitsTheOffsetIsMeasuredAgainQuietly) {
  fake.clockError = QStringLiteral("Operation not permitted");
  Open();
  window->Settings().AutoAdjust = true;
  EXPECT_EQ(Clock().Remeasure.interval(), 30 * 60 * 1000);
  EXPECT_TRUE(Clock().Remeasure.isActive());

  AddReservation("入札成功");
  Clock().RemeasureTimer();
  EXPECT_FALSE(Clock().Running());  // nothing waits

  AddReservation("入札待ち");
  service.Sntp().SetOffset(-500000us);
  Clock().RemeasureTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Clock().Running(); }, 15000));
  const TSntpMeasure m = Measured();
  EXPECT_TRUE(OffsetWithinHalfRoundTrip(-500000, m));
  const auto correction = Clock().State().Correction;
  EXPECT_EQ(correction.count(), m.offsetMicros);
  ASSERT_EQ(fake.clockSets.size(), 1u);
  EXPECT_FALSE(fake.clockSets[0].interactive);
  // Errors go to the log, not to a box nobody may be there to answer.
  window->Settings().SNTPTimeOut = 1;
  service.Sntp().SetSilent(true);
  Clock().RemeasureTimer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Clock().Running(); }, 15000));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("Error: タイムアウトしました")));
  EXPECT_TRUE(LogText().contains(QString::fromUtf8("Error: 時計の設定に失敗")));
  // The correction measured before stays.
  EXPECT_EQ(Clock().State().Correction, correction);
}

// --- the options dialog from the menu

TEST_F(ClockWindow, StoredIntervalsRestartTheirCountdownsAndReachTheFileAtShutdown) {
  Open();
  window->Settings().WatchInitTime = 900;
  fake.answer = [](QDialog& d) {
    auto* box = qobject_cast<TOptionBox*>(&d);
    if (!box) return int(QMessageBox::Ok);
    EXPECT_EQ(box->Edit3->text(), QStringLiteral("15"));
    box->Edit3->setText(QStringLiteral("20"));
    box->Edit4->setText(QStringLiteral("0"));
    box->Edit5->setText(QStringLiteral("0"));
    return int(QDialog::Accepted);
  };
  // Half-way through the old interval.
  for (int i = 0; i < 450; ++i) {
    fake.now = fake.now.addSecs(1);
    window->Tick();
  }
  ASSERT_TRUE(window->Trigger("O1"));
  EXPECT_EQ(window->Settings().WatchInitTime, 1200);
  EXPECT_EQ(window->Settings().BiddingInitTime, 0);
  EXPECT_EQ(window->Settings().SellingInitTime, 0);

  const auto watchRequests = [&] {
    int n = 0;
    for (const auto& r : service.Requests())
      n += r.query.find("select=watchlist") != std::string::npos;
    return n;
  };
  const std::size_t before = service.Requests().size();
  int dueAfter = 0;
  for (int second = 1; second <= 1300 && !dueAfter; ++second) {
    fake.now = fake.now.addSecs(1);
    window->Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoTransfer(); }, 15000));
    if (watchRequests() > 0) dueAfter = second;
  }
  EXPECT_EQ(dueAfter, 1200);
  // Bidding and selling at 0 stay out of the timer.
  for (std::size_t i = before; i < service.Requests().size(); ++i) {
    EXPECT_EQ(service.Requests()[i].query.find("select=bidding"), std::string::npos);
    EXPECT_EQ(service.Requests()[i].query.find("select=selling"), std::string::npos);
  }

  EXPECT_TRUE(window->Close());
  QFile ini(folder.path() + QStringLiteral("/Bidwarden.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  EXPECT_TRUE(text.contains("WatchInitTime=1200")) << text.toStdString();
  EXPECT_TRUE(text.contains("SellingInitTime=0"));
}

TEST_F(ClockWindow, CancelStoresNothingButTheSummerTimeAndTheTimeOutTheClockButtonUsed) {
  Open();
  window->Settings().SummerTime = 0;
  window->Settings().SNTPTimeOut = 5;
  window->Settings().WatchInitTime = 900;
  service.Sntp().SetDelays(0us, 50000us);  // an answer that cannot be there at once
  std::vector<QString> during;
  fake.answer = [&](QDialog& d) {
    auto* box = qobject_cast<TOptionBox*>(&d);
    if (!box) {
      during.push_back(static_cast<QMessageBox&>(d).text());
      return int(QMessageBox::Ok);
    }
    box->Edit3->setText(QStringLiteral("30"));
    box->SummerTimeItems->button(2)->click();
    box->Edit10->setText(QStringLiteral("0"));
    box->Adjust->click();
    // A time-out of 0 looks once without waiting.
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->Adjust->isEnabled(); }, 5000));
    return int(QDialog::Rejected);
  };
  ASSERT_TRUE(window->Trigger("O1"));
  EXPECT_EQ(window->Settings().SummerTime, 2);
  EXPECT_EQ(window->Settings().SNTPTimeOut, 0);
  EXPECT_EQ(window->Settings().WatchInitTime, 900);
  during.erase(std::remove(during.begin(), during.end(),
                           QString::fromUtf8("受信ポート番号の指定に失敗")),
               during.end());
  EXPECT_EQ(during, std::vector<QString>{QString::fromUtf8("Error: タイムアウトしました")});
  EXPECT_TRUE(fake.clockSets.empty());
}

}  // namespace
}  // namespace bw

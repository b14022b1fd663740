// A reservation on its own timer, in the engine against the in-process sim,
// with the tick running on a clock that runs: the bid goes in its second
// while the main thread is busy across it, once, whoever claims it; the
// corrected second moved forward or back moves the bid with it; a change or
// a cancel in the last second wins over the armed timer.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Sim.h"
#include "engine/Engine.h"
#include "engine/bidding/BidShot.h"
#include "ground/ListFile.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "readers/Fixtures.h"
#include "support/FakeFace.h"
#include "support/QuietWorld.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

microseconds RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return microseconds(std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000);
}

// The PC clock itself, read to the microsecond; nothing is opened or set.
class TRunningWorld final : public test::TQuietWorld {
public:
  QDateTime Now() override { return QDateTime::fromMSecsSinceEpoch(NowMicros().count() / 1000); }
  microseconds NowMicros() override { return RealNow(); }
};

template <typename Done>
bool RunUntil(Done done, int ms = 15000) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

// Events run until the PC clock reads `t`.
void RunUntilTime(microseconds t) {
  RunUntil([t] { return RealNow() >= t; }, 60000);
}

// The main thread busy, running nothing, until `t`.
void BlockUntil(microseconds t) {
  while (RealNow() < t) std::this_thread::sleep_for(1ms);
}

std::string ClockText(microseconds t) {
  return QDateTime::fromSecsSinceEpoch(t.count() / 1000000)
      .toString(QStringLiteral("MM/dd HH:mm:ss"))
      .toStdString();
}

class BidTimer : public ::testing::Test {
public:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service.Start(&error)) << error;
    service.AddAccount("alice", "pw123");
    service.SignInBrowser("alice");
    sim::Auction auction;
    auction.id = "b101";
    auction.title = "item b101";
    auction.seller = "bob";
    auction.start = service.Clock().Now() - 24h;
    auction.end = service.Clock().Now() + 1h;
    service.PutAuction(auction);
    data = folder.path() + QStringLiteral("/DATA");
    ASSERT_TRUE(QDir().mkpath(data));
  }
  void TearDown() override {
    if (engine) engine->Close(window);
    service.Stop();
  }

  // The engine with one reservation of b101 due at the whole second `due`
  // (PC clock) bidding `amount`, its tick running.
  void StartWithRowAt(microseconds due, const std::string& amount = "1500") {
    std::string rows;
    AppendListLine(rows, ListRow{"item b101",
                                 {"b101", ClockText(due + 1h), amount, ClockText(due),
                                  Sj("入札待ち"), "1"},
                                 0});
    ASSERT_TRUE(WriteFileAtomically(data + QStringLiteral("/log6.csv"), rows));
    engine = std::make_unique<TEngine>(world, BesideProgramFolder(folder.path()), face);
    engine->ReadSettings(window);
    TAppSettings& settings = engine->Run().Settings();
    settings.ConnectCheck = false;
    settings.Alive = true;
    settings.Name = "127.0.0.1";
    settings.Port = service.HttpPort();
    settings.BidResultMail = false;
    settings.BiddingOK = false;
    settings.BiddingCountDown = false;
    engine->Run().Session().LoginID = "alice";
    engine->Run().Session().Password = std::string_view("pw123");
    engine->Start();
    engine->ArmTick();
  }

  // Whole seconds ahead of the PC clock.
  static microseconds SecondIn(int seconds) {
    return microseconds((RealNow().count() / 1000000 + seconds) * 1000000);
  }

  std::vector<sim::LoggedRequest> Previews() const {
    std::vector<sim::LoggedRequest> found;
    for (const auto& r : service.Requests())
      if (r.path == "/jp/show/bid_preview") found.push_back(r);
    return found;
  }
  int PlaceBids() const {
    int n = 0;
    for (const auto& r : service.Requests()) n += r.path == "/jp/config/placebid";
    return n;
  }
  static microseconds WallOf(const sim::LoggedRequest& r) { return r.wallTime.time_since_epoch(); }

  bool Armed() { return engine->Reservations().Timer().Armed() != nullptr; }
  const ListRow& Row() { return engine->Lists().Model(ListIndex::Reservations)->Row(0); }

  TRunningWorld world;
  sim::Sim service;
  QTemporaryDir folder;
  QString data;
  test::TFakeFace face;
  TSettingsData window;
  std::unique_ptr<TEngine> engine;
};

TEST_F(BidTimer, TheBidGoesInItsSecondWhileTheMainThreadIsBusyAndOnce) {
  const microseconds due = SecondIn(4);
  StartWithRowAt(due);
  RunUntilTime(due - 700ms);
  ASSERT_TRUE(Armed()) << face.LogText();
  // Nothing of the window runs from before the second until well after it:
  // the tick cannot fire it, only its own timer.
  BlockUntil(due + 700ms);
  const std::vector<sim::LoggedRequest> early = Previews();
  ASSERT_EQ(early.size(), 1u);
  EXPECT_GE(WallOf(early[0]), due);
  EXPECT_LT(WallOf(early[0]), due + 500ms);

  // The tick then finds the row fired and places nothing more.
  const std::string won = Sj("入札成功");
  EXPECT_TRUE(RunUntil([&] { return Row().SubItems.at(4) == won; })) << face.LogText();
  RunUntilTime(due + 2500ms);
  EXPECT_EQ(Previews().size(), 1u);
  EXPECT_EQ(PlaceBids(), 1);
  EXPECT_EQ(service.GetAuction("b101")->bidder, "alice");
}

// The correction changed while the row is armed moves its second on the PC
// clock by as much; the main thread is busy across the moved second (and,
// moved back, across the first), so only the re-aimed timer can send it.
void CorrectionMovesTheArmedBid(BidTimer& t, microseconds shift) {
  const microseconds due = t.SecondIn(5);
  t.StartWithRowAt(due);
  RunUntilTime(due - 2700ms);
  ASSERT_TRUE(t.Armed()) << t.face.LogText();
  const microseconds before = t.engine->Reservations().Timer().Armed()->Target();
  t.engine->World().SetCorrection(shift);
  EXPECT_NEAR(t.engine->Reservations().Timer().Armed()->Target().count(), (before - shift).count(),
              1000);
  const microseconds moved = due - shift;
  BlockUntil(std::max(moved, due) + 600ms);
  const std::vector<sim::LoggedRequest> sent = t.Previews();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_GE(t.WallOf(sent[0]), moved);
  EXPECT_LT(t.WallOf(sent[0]), moved + 500ms);
  RunUntilTime(std::max(moved, due) + 1500ms);
  EXPECT_EQ(t.Previews().size(), 1u);
  EXPECT_EQ(t.PlaceBids(), 1);
}

TEST_F(BidTimer, TheCorrectedSecondSteppedForwardBringsTheArmedBidForward) {
  CorrectionMovesTheArmedBid(*this, 2s);
}

TEST_F(BidTimer, TheCorrectedSecondSteppedBackHoldsTheArmedBidBack) {
  CorrectionMovesTheArmedBid(*this, -2s);
}

TEST_F(BidTimer, ACancelInTheLastSecondWinsOverTheArmedTimer) {
  const microseconds due = SecondIn(4);
  StartWithRowAt(due);
  RunUntilTime(due - 300ms);
  ASSERT_TRUE(Armed());
  face.selected[ListIndex::Reservations] = {0};
  engine->Reservations().BidCancelClick();
  EXPECT_FALSE(Armed());
  RunUntilTime(due + 1500ms);
  EXPECT_TRUE(Previews().empty());
  EXPECT_EQ(engine->Lists().Model(ListIndex::Reservations)->RowCount(), 0);
  EXPECT_FALSE(engine->Transfers().AnyTransferRunning());
}

TEST_F(BidTimer, AChangeInTheLastSecondWinsOverTheArmedTimer) {
  // The change dialog reads the item's saved page for its end time.
  ASSERT_TRUE(WriteFileAtomically(data + QStringLiteral("/b101.html"),
                                  test::FixtureBytes("item_full.html")));
  const microseconds due = SecondIn(4);
  const microseconds later = due + 2s;
  StartWithRowAt(due);
  // Two seconds later, for another amount.
  face.bid = [&](const TBidItemView&, const TBidForm& form) -> std::optional<TBidForm> {
    TBidForm typed;
    typed.AuctionId = form.AuctionId;
    typed.Password = form.Password.View();
    typed.EndTime = ClockText(later);
    typed.Lead = {0, 0, 0};
    typed.Amount = "1700";
    typed.Quantity = "1";
    return typed;
  };
  RunUntilTime(due - 300ms);
  ASSERT_TRUE(Armed());
  face.selected[ListIndex::Reservations] = {0};
  engine->Reservations().BidChangeClick();
  ASSERT_EQ(SubItemOf(Row(), 3), ClockText(later));
  const std::string won = Sj("入札成功");
  EXPECT_TRUE(RunUntil([&] { return Row().SubItems.at(4) == won; })) << face.LogText();
  const std::vector<sim::LoggedRequest> sent = Previews();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_GE(WallOf(sent[0]), later);
  EXPECT_NE(sent[0].query.find("1700"), std::string::npos) << sent[0].query;
  EXPECT_EQ(PlaceBids(), 1);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST_F(BidTimer, AWarmConnectionTheServerClosedIsRemadeBeforeTheSecond) {
  // Each new connection costs the sim's delay; an idle one is closed after
  // a second, so the connections warmed three seconds ahead are closed and
  // must be made again before the bid's second.
  constexpr auto kDelay = 100ms;
  service.Http().SetConnectDelay(kDelay);
  service.Http().SetIdleClose(1s);
  const microseconds due = SecondIn(6);
  StartWithRowAt(due);
  RunUntilTime(due - 100ms);
  ASSERT_TRUE(Armed()) << face.LogText();
  EXPECT_GE(service.Http().IdleCloses(), 2u);
  const std::string won = Sj("入札成功");
  EXPECT_TRUE(RunUntil([&] { return Row().SubItems.at(4) == won; })) << face.LogText();
  const std::vector<sim::LoggedRequest> sent = Previews();
  ASSERT_EQ(sent.size(), 1u);
  // Neither request waited for a new connection: each came well inside the
  // delay a new one costs.
  EXPECT_LT(WallOf(sent[0]), due + kDelay / 2);
  microseconds placed{0};
  for (const auto& r : service.Requests())
    if (r.path == "/jp/config/placebid") placed = WallOf(r);
  EXPECT_LT(placed, WallOf(sent[0]) + kDelay / 2);
  EXPECT_EQ(PlaceBids(), 1);
}

}  // namespace
}  // namespace bw

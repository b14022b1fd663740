// The refresh cycle in the real window: time moves second by second through
// the fake outside world, the transfers are real, against the in-process
// stand-in of the service.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <array>

#include "Sim.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Face.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/SimWindow.h"
#include "support/TestFiles.h"
#include "window/dialogs/LoginBox.h"

namespace bw {
namespace {

using namespace std::chrono_literals;

// The test is the clock: the real tick stays off.
class RefreshWindow : public test::TSimWindowTest {
protected:
  // Signed in, with twelve watched auctions on three pages of five.
  void WatchTwelveOnThreePages() {
    SignIn();
    service.Model().With([](sim::WorldData& w) { w.statusPageSize = 5; });
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) ids.push_back("w" + std::to_string(100 + i));
    for (const std::string& id : ids) service.PutAuction(Auction(id, 1000, 300min));
    service.Watch("alice", ids);
  }

  // Signed in as far as the program and the service know.
  void SignIn() {
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
  }

  sim::Auction Auction(const std::string& id, long long price, std::chrono::minutes left,
                       const std::string& seller = "bob") {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = seller;
    a.price = a.startPrice = price;
    a.start = service.Clock().Now() - 24h;
    a.end = service.Clock().Now() + left;
    return a;
  }
  // An auction alice has bid on (so it is in her bidding list).
  void PutBidOn(const std::string& id, long long price) {
    sim::Auction a = Auction(id, price, 600min);
    a.bidder = "alice";
    a.bids = 1;
    a.history.push_back({"alice", price, service.Clock().Now() - 1h});
    service.PutAuction(a);
  }

  TEngine& Engine() { return window->Engine(); }
  TRefreshCycle& Refresh() { return Engine().Refresh(); }
  TTransferService& Transfers() { return Engine().Transfers(); }
  bool Busy() { return window->Find<QToolButton>("btnStop").isEnabled(); }
  bool Settle() {
    return QTest::qWaitFor([&] { return !Transfers().AnyTransferRunning(); }, 15000);
  }
  // One second on, the tick, and everything it started read; the requests
  // that arrived meanwhile ("path?query").
  std::vector<std::string> Tick() {
    const std::size_t before = service.Requests().size();
    fake.now = fake.now.addSecs(1);
    service.Clock().Set(sim::FromUnixSeconds(fake.now.toSecsSinceEpoch()));
    window->Tick();
    EXPECT_TRUE(Settle());
    std::vector<std::string> seen;
    const auto all = service.Requests();
    for (std::size_t i = before; i < all.size(); ++i)
      seen.push_back(all[i].path + (all[i].query.empty() ? "" : "?" + all[i].query));
    return seen;
  }
  TListModel& List(int index) { return window->List(index); }
  std::vector<std::string> Ids(int index) {
    std::vector<std::string> ids;
    for (const ListRow& r : List(index).Rows()) ids.push_back(r.SubItems.at(0));
    return ids;
  }
  void AddRow(int index, const std::string& id, const std::string& price,
              const std::string& bidder = "-", const std::string& end = "-") {
    List(index).AppendRow(ListRow{"old " + id, {id, price, bidder, "-", end}, 0});
  }
  std::vector<QString> Opened() const {
    std::vector<QString> targets;
    for (const auto& c : fake.shellCalls) targets.push_back(c.target);
    return targets;
  }
  QString ItemPageAddress(const std::string& id) const { return QStr(*ItemPageBrowserUrl(id)); }
  QString LogText() { return window->LogText(); }
  // The chain's pages ended with it: none is left to be added to its list.
  bool NoNextPageInFlight() { return Refresh().State().NextPageInFlight == std::array<bool, 5>{}; }
  // Reservation rows "r0", "r1", ... due at `times`; which of them the
  // trigger fired shows in their state and, in firing order, in the bid
  // previews that reached the service.
  void AddReservations(const std::vector<std::string>& times) {
    for (std::size_t i = 0; i < times.size(); ++i)
      List(6).AppendRow(
          ListRow{"r", {"r" + std::to_string(i), "-", "100", times[i], Sj("入札待ち"), "1"}, 0});
  }
  bool Fired(int row) { return List(6).Row(row).SubItems.at(4) != Sj("入札待ち"); }
  std::vector<std::string> PreviewIds() const {
    std::vector<std::string> ids;
    for (const auto& r : service.Requests())
      if (r.path == "/jp/show/bid_preview") {
        const std::size_t at = r.query.find("ItemID=");
        ids.push_back(r.query.substr(at + 7, r.query.find('&', at) - at - 7));
      }
    return ids;
  }
};

TEST_F(RefreshWindow, RefreshAllWithEveryListEmpty) {
  SignIn();
  Refresh().btnRefreshClick();
  EXPECT_TRUE(Busy());
  using V = std::vector<std::string>;
  // One status page per tick, each started by the first tick after the one
  // before was read.
  EXPECT_EQ(Tick(), V{"/jp/show/mystatus?select=watchlist&&watchclosed=0"});
  EXPECT_EQ(Tick(), V{"/jp/show/mystatus?select=bidding"});
  EXPECT_EQ(Tick(), V{"/jp/show/mystatus?select=selling"});
  EXPECT_EQ(Tick(), V{"/jp/show/mystatus?select=won"});
  EXPECT_EQ(Tick(), V{"/jp/show/mystatus?select=closed"});
  // Two ticks of empty detail walks, then idle.
  EXPECT_TRUE(Busy());
  EXPECT_EQ(Tick(), V{});
  EXPECT_FALSE(Refresh().State().WatchDetailDue);
  EXPECT_TRUE(Busy());
  EXPECT_EQ(Tick(), V{});
  EXPECT_FALSE(Refresh().State().AnyDue());
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(Refresh().State().ListTransferActive);
  EXPECT_EQ(Tick(), V{});
}

TEST_F(RefreshWindow, NoDetailCheckFetchesTheFiveStatusPagesOnly) {
  SignIn();
  PutBidOn("x1", 1000);
  service.Watch("alice", {"x2"});
  service.PutAuction(Auction("x2", 500, 90min));
  window->Settings().NoDetailCheck = true;
  Refresh().btnRefreshClick();
  std::vector<std::string> all;
  for (int i = 0; i < 5; ++i)
    for (const std::string& r : Tick()) all.push_back(r);
  EXPECT_EQ(all.size(), 5u);
  for (const std::string& r : all) EXPECT_EQ(r.rfind("/jp/show/mystatus?", 0), 0u) << r;
  EXPECT_FALSE(Busy());
  EXPECT_EQ(Tick(), std::vector<std::string>{});
  EXPECT_EQ(Ids(0), std::vector<std::string>{"x2"});
  EXPECT_EQ(Ids(1), std::vector<std::string>{"x1"});
}

TEST_F(RefreshWindow, WatchListOfThreePagesIsOneChainAndOneComparison) {
  SignIn();
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 5; });
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) {
    const std::string id = "w" + std::to_string(100 + i);
    service.PutAuction(Auction(id, 1000, std::chrono::minutes(60 + i)));
    ids.push_back(id);
  }
  service.Watch("alice", ids);
  // Known before, with another price: the comparison after the last page
  // opens its page once. Done after each page, it would open it three times.
  AddRow(0, "w100", "900 円");
  window->Settings().BiddingPrice1 = true;
  window->Settings().NoDetailCheck = true;

  window->ShowTab(0);
  Refresh().NewListClick();
  EXPECT_FALSE(Busy());  // the command only raises the flag
  const auto requests = Tick();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0], "/jp/show/mystatus?select=watchlist&&watchclosed=0");
  for (const std::string& r : requests) EXPECT_EQ(r.rfind("/jp/show/mystatus?", 0), 0u) << r;
  std::vector<std::string> got = Ids(0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, ids);
  EXPECT_EQ(Opened(), std::vector<QString>{ItemPageAddress("w100")});
  // One file for all three pages.
  const QStringList pages = QDir(window->DataPath(QString())).entryList({QStringLiteral("*.html")});
  EXPECT_EQ(pages, QStringList{QStringLiteral("watchlist.html")});
  EXPECT_FALSE(Busy());
}

TEST_F(RefreshWindow, BiddingPriceRiseOpensAndMailsThatRowOnly) {
  SignIn();
  PutBidOn("x1", 1000);
  PutBidOn("x2", 2000);
  window->Settings().BiddingPrice2 = true;
  window->Settings().BidUpdateMail = true;
  window->Settings().NoDetailCheck = true;
  Refresh().RaiseDue(TDue::Bidding);
  Tick();
  ASSERT_EQ(Ids(1).size(), 2u);
  EXPECT_TRUE(Opened().empty());

  ASSERT_EQ(service.RivalBid("x1", "carol", 1500).outcome, sim::BidOutcome::Accepted);
  PutBidOn("x3", 3000);  // new in this refresh: causes nothing
  Refresh().RaiseDue(TDue::Bidding);
  Tick();
  EXPECT_EQ(Ids(1).size(), 3u);
  EXPECT_EQ(Opened(), std::vector<QString>{ItemPageAddress("x1")});
  const auto mails = service.Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].auctionId, "x1");
  EXPECT_EQ(mails[0].message, PriceChangeMailMessage);
}

TEST_F(RefreshWindow, ClosedWatchListTab) {
  SignIn();
  sim::Auction ended = Auction("e1", 800, -10min);
  service.PutAuction(ended);
  service.PutAuction(Auction("o1", 800, 100min));
  service.Watch("alice", {"e1", "o1"});
  AddRow(0, "o1", "800 円");  // the open list must stay as it is

  window->ShowTab(7);
  Refresh().NewListClick();
  EXPECT_EQ(Tick(), std::vector<std::string>{"/jp/show/mystatus?select=watchlist&&watchclosed=1"});
  EXPECT_EQ(Ids(7), std::vector<std::string>{"e1"});
  EXPECT_EQ(List(7).Row(0).SubItems.at(4), "-");  // no end times for it
  EXPECT_EQ(List(0).Row(0).Title, "old o1");
  EXPECT_FALSE(Refresh().State().WatchClosedView);
  EXPECT_FALSE(Busy());

  Refresh().RaiseDue(TDue::Watch);
  EXPECT_EQ(Tick(), std::vector<std::string>{"/jp/show/mystatus?select=watchlist&&watchclosed=0"});
}

TEST_F(RefreshWindow, EndAlertOpensInExactlyOneTick) {
  // 21:30:00 is fifteen minutes before the end minute 21:45.
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 29, 57));
  window->Settings().BiddingCountDown = true;
  window->Settings().BiddingCount = 15;
  AddRow(1, "b1", "100", "-", "12/24 21:45:00");
  AddRow(0, "a1", "100", "-", "12/24 21:46:00");
  AddRow(3, "c1", "100", "-", "12/24 21:45:00");  // the won list never alerts
  std::vector<QString> openedAt;
  for (int i = 0; i < 6; ++i) {
    const std::size_t before = fake.shellCalls.size();
    if (i == 3) Refresh().RaiseDue(TDue::Selling);  // the alert runs beside a refresh start
    Tick();
    if (fake.shellCalls.size() > before)
      openedAt.push_back(fake.now.toString(QStringLiteral("hh:mm:ss")));
  }
  EXPECT_EQ(openedAt, std::vector<QString>{QStringLiteral("21:30:00")});
  EXPECT_EQ(Opened(), std::vector<QString>{ItemPageAddress("b1")});

  // A late tick that jumps over the alert's second still alerts, once.
  AddRow(1, "b2", "100", "-", "12/24 21:50:00");
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 34, 58));
  window->Tick();
  fake.now = fake.now.addSecs(3);
  window->Tick();
  fake.now = fake.now.addSecs(1);
  window->Tick();
  EXPECT_EQ(Opened(), (std::vector<QString>{ItemPageAddress("b1"), ItemPageAddress("b2")}));

  window->Settings().BiddingCountDown = false;
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 29, 59));
  Tick();
  EXPECT_EQ(fake.shellCalls.size(), 2u);
}

// The alert looks rows up by end time; every kind of change to the rows
// between two ticks must reach the lookup before the next alert.
TEST_F(RefreshWindow, EndAlertFollowsRowsChangedBetweenTicks) {
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 29, 58));
  window->Settings().BiddingCountDown = true;
  window->Settings().BiddingCount = 15;
  AddRow(0, "w1", "100", "-", "12/24 21:45:00");
  AddRow(0, "gone", "100", "-", "12/24 21:45:00");
  AddRow(1, "b0", "100", "-", "-");
  AddRow(1, "b1", "100", "-", "12/24 21:45:01");
  Tick();  // 21:29:59: the lookup is built from these rows
  ASSERT_TRUE(Opened().empty());

  List(0).SetSubItem(0, TSubItem::kEndTime, "12/24 21:46:00");  // w1 moved away
  List(0).RemoveRows(1, 1);                                     // gone
  AddRow(0, "w2", "100", "-", "12/24 21:45:00");
  List(0).InsertRow(0, ListRow{"w3", {"w3", "100", "-", "-", "12/24 21:45:00"}, 0});
  AddRow(2, "s1", "100", "-", "12/24 21:45:00");
  List(1).Reorder({1, 0});  // b1 now first
  Tick();                   // 21:30:00
  EXPECT_EQ(Opened(), (std::vector<QString>{ItemPageAddress("w3"), ItemPageAddress("w2"),
                                            ItemPageAddress("s1")}));
  Tick();  // 21:30:01
  EXPECT_EQ(Opened().size(), 4u);
  EXPECT_EQ(Opened().back(), ItemPageAddress("b1"));
  List(1).Clear();
  for (int i = 0; i < 60; ++i) Tick();  // through 21:31:01, w1's second included
  EXPECT_EQ(Opened().size(), 5u);
  EXPECT_EQ(Opened().back(), ItemPageAddress("w1"));
}

TEST_F(RefreshWindow, EveryTickShowsTheClockAndHandsEachSecondToTheTrigger) {
  AddReservations({"12/24 21:30:00", "12/24 21:30:01", "12/24 21:30:02", "12/24 21:30:03",
                   "12/24 21:30:04", "12/24 21:29:54", "12/24 21:29:53"});
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 30, 0));
  window->Tick();
  EXPECT_EQ(window->Panel(3), QStringLiteral("12/24 21:30:00"));
  fake.now = fake.now.addSecs(1);
  window->Tick();
  // Late by three seconds, in a tick that starts a refresh: no second lost.
  Refresh().RaiseDue(TDue::Won);
  fake.now = fake.now.addSecs(3);
  window->Tick();
  Settle();
  // A step back: the current second only.
  fake.now = fake.now.addSecs(-10);
  window->Tick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(PreviewIds(), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r5"}));
  EXPECT_FALSE(Fired(6));
  EXPECT_EQ(window->Panel(3), QStringLiteral("12/24 21:29:54"));
}

// A tick whose refresh start finds the watch-list slot busy shows a box. The
// box stays up across two seconds, and the real timer runs a tick in each:
// the trigger still hands on every second once, in order (the outer tick used
// to hand on the last nested tick's second again, and its own never). No
// reservation is near: in the seconds before one no refresh starts, and so
// no such box opens.
TEST_F(RefreshWindow, ABoxHeldOpenAcrossSecondsLosesNoSecondOfTheTrigger) {
  SignIn();
  service.SetFault("/jp/config/remember", {sim::Fault::Kind::Stall, 503, "", 500ms, 0, 1});
  Transfers().StartTransfer(TSlot::WatchThread, WatchAddUrl("x1"), false,
                            QStringLiteral("watchlist.html"),
                            [this](const TTransferOutcome& o) { Refresh().WatchListDone(o); }, {});
  std::vector<std::string> handedOn;
  Engine().Reservations().TriggerSeen = [&](std::string_view t) { handedOn.emplace_back(t); };
  fake.now = QDateTime(QDate(2026, 12, 24), QTime(21, 30, 0));
  window->Tick();
  Refresh().RaiseDue(TDue::Watch);
  int boxes = 0;
  fake.answer = [&](QDialog&) {
    ++boxes;
    // The outer tick's own second went before its box; each nested tick
    // hands on its own.
    EXPECT_EQ(handedOn.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      fake.now = fake.now.addSecs(1);
      Engine().Tick().Timer1.start(0);
      EXPECT_TRUE(QTest::qWaitFor([&] { return handedOn.size() == 3u + i; }, 5000));
    }
    return int(QMessageBox::Ok);
  };
  fake.now = fake.now.addSecs(1);
  window->Tick();
  EXPECT_EQ(boxes, 1);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(handedOn, (std::vector<std::string>{"12/24 21:30:00", "12/24 21:30:01",
                                                "12/24 21:30:02", "12/24 21:30:03"}));
}

TEST_F(RefreshWindow, TrayBlinksWhileAMailIsSent) {
  std::vector<int> shown;
  for (int i = 0; i < 2; ++i) {
    Tick();
    shown.push_back(Engine().Tick().TrayIconIndex());
  }
  // A mail whose answer takes a while.
  SignIn();
  sim::Fault stall;
  stall.kind = sim::Fault::Kind::Stall;
  stall.delay = 3s;
  service.SetFault("/jp/config/amgr", stall);
  Engine().Mail().SendItemMail(ListRow{"t", {"m1", "1", "-", "-", "-"}, 0}, PriceChangeMailMessage);
  for (int i = 0; i < 3; ++i) {
    fake.now = fake.now.addSecs(1);
    window->Tick();
    shown.push_back(Engine().Tick().TrayIconIndex());
  }
  ASSERT_TRUE(Settle());
  EXPECT_EQ(service.Mails().size(), 1u);
  Tick();
  shown.push_back(Engine().Tick().TrayIconIndex());
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 2, 1}));
}

TEST_F(RefreshWindow, CountdownsRefreshOnTheirIntervals) {
  SignIn();
  window->Settings().WatchInitTime = 3;
  window->Settings().BiddingInitTime = 0;
  window->Settings().NoDetailCheck = true;
  Refresh().ResetRefreshCountdowns();
  std::vector<int> watchTicks;
  for (int i = 1; i <= 7; ++i)
    for (const std::string& r : Tick())
      if (r.find("select=watchlist") != std::string::npos) watchTicks.push_back(i);
  EXPECT_EQ(watchTicks, (std::vector<int>{3, 6}));
  // A tick that lands twice in one second counts it once; a late one counts
  // every second it missed.
  ASSERT_EQ(Refresh().State().WatchCountdown, 2);
  window->Tick();
  EXPECT_EQ(Refresh().State().WatchCountdown, 2);
  const std::size_t before = service.Requests().size();
  fake.now = fake.now.addSecs(2);
  window->Tick();
  EXPECT_EQ(Refresh().State().WatchCountdown, 3);  // ran out in the missed second, restarted
  ASSERT_TRUE(Settle());
  ASSERT_EQ(service.Requests().size(), before + 1);
  EXPECT_EQ(service.Requests().back().query, "select=watchlist&&watchclosed=0");
}

// Item page reading after a single-row fetch: price and bidder taken when the
// list's price is at most the page's, compared as amounts.
TEST_F(RefreshWindow, DetailFetchPriceRules) {
  SignIn();
  sim::Auction a = Auction("x9", 1200, 120min);
  a.bidder = "carol";
  a.bids = 1;
  a.history.push_back({"carol", 1200, service.Clock().Now() - 1h});
  service.PutAuction(a);
  struct Case {
    const char* what;
    int list;
    std::string price;
    bool takesPrice, takesBidder;
  };
  const Case cases[] = {
      {"three digits below four with a comma", 1, "980 円", true, true},
      {"above the page's price", 1, "1,500 円", false, false},
      {"equal", 0, "1,200 円", true, true},
      {"won list keeps its third column", 3, "10", true, false},
  };
  for (const Case& c : cases) {
    List(c.list).Clear();
    AddRow(c.list, "x9", Sj(c.price), "old");
    window->ShowTab(c.list);
    window->SelectRow(c.list, 0);
    Refresh().DetailNewClick();
    EXPECT_TRUE(Busy()) << c.what;
    ASSERT_TRUE(Settle()) << c.what;
    const ListRow& r = List(c.list).Row(0);
    if (c.takesPrice)
      EXPECT_EQ(ParsePriceText(r.SubItems[1]), 1200) << c.what;
    else
      EXPECT_EQ(r.SubItems[1], Sj(c.price)) << c.what;
    EXPECT_EQ(r.SubItems[2] != "old", c.takesBidder) << c.what;
    EXPECT_EQ(r.SubItems[4], "12/24 23:30:00") << c.what;
    EXPECT_FALSE(Busy()) << c.what;
  }
  const auto requests = service.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().path, "/jp/auction/x9");
}

TEST_F(RefreshWindow, DetailFetchOfASearchRowChangesItOnlyOnFailure) {
  SignIn();
  service.PutAuction(Auction("s1", 5000, 120min));
  AddRow(5, "s1", "10", "3", "(new)");
  AddRow(5, "gone1", "10", "3", "(new)");  // the service has no such auction
  window->ShowTab(5);
  for (int row = 0; row < 2; ++row) {
    window->SelectRow(5, row);
    Refresh().DetailNewClick();
    ASSERT_TRUE(Settle());
  }
  EXPECT_EQ(List(5).Row(0).SubItems, (std::vector<std::string>{"s1", "10", "3", "-", "(new)"}));
  EXPECT_EQ(List(5).Row(1).SubItems, (std::vector<std::string>{"gone1", "10", "3", "-", ""}));
}

// A reservation row holds the end time, the amount and the state where the
// other lists hold price, bidder and end time: an item page written into it
// would replace the amount and the state "入札待ち", and the bid would never fire.
TEST_F(RefreshWindow, DetailFetchLeavesAReservationRowAlone) {
  SignIn();
  service.PutAuction(Auction("r1", 5000, 120min));
  const ListRow reservation{"item r1",
                            {"r1", "12/24 23:30:00", "6000", "12/24 23:15:00", Sj("入札待ち"), "1"},
                            0};
  List(6).AppendRow(reservation);
  window->ShowTab(6);
  window->SelectRow(6, 0);
  Refresh().DetailNewClick();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(List(6).Row(0).SubItems, reservation.SubItems);
  EXPECT_TRUE(service.Requests().empty());
  EXPECT_FALSE(Busy());
}

TEST_F(RefreshWindow, DetailWalkVisitsWatchThenBiddingOnePageAtATime) {
  SignIn();
  for (const char* id : {"w1", "w2"}) service.PutAuction(Auction(id, 700, 200min));
  PutBidOn("b1", 900);
  AddRow(0, "w1", "1");
  AddRow(0, "w2", "1");
  AddRow(1, "b1", "1");
  Refresh().RaiseDue(TDue::WatchDetail);
  Refresh().RaiseDue(TDue::BiddingDetail);
  Transfers().EnterBusy();
  const auto requests = Tick();
  // The walk went on by itself from the first page to the last.
  EXPECT_EQ(requests,
            (std::vector<std::string>{"/jp/auction/w1", "/jp/auction/w2", "/jp/auction/b1"}));
  EXPECT_EQ(List(0).Row(0).SubItems[4], "12/25 00:50:00");
  EXPECT_EQ(List(1).Row(0).SubItems[4], "12/25 07:30:00");
  EXPECT_FALSE(Refresh().State().WatchDetailDue);
  EXPECT_FALSE(Refresh().State().BiddingDetailDue);
  EXPECT_FALSE(Refresh().State().ListTransferActive);
  EXPECT_FALSE(Busy());
}

// A chain of pages and a detail walk show how far they have got beside the
// panels, whose own texts stay; the bar is gone once the work is done.
TEST_F(RefreshWindow, ProgressOfPagesAndOfTheWalkShowsBesideThePanels) {
  WatchTwelveOnThreePages();
  QProgressBar* bar = &window->Find<QProgressBar>("ProgressBar1");
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isHidden());
  std::vector<std::string> seen;
  std::vector<QString> panel1;
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&] {
    if (bar->isHidden()) return;
    seen.push_back(std::to_string(bar->value()) + " / " + std::to_string(bar->maximum()));
    panel1.push_back(window->Panel(1));
  });
  window->ShowTab(0);
  Refresh().NewListClick();  // the list, then its details
  Tick();
  Tick();
  ASSERT_EQ(List(0).RowCount(), 12);
  const std::vector<std::string> pages{"1 / 2", "2 / 3"};
  ASSERT_GE(seen.size(), 2u + 11u) << testing::PrintToString(seen);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 2), pages);
  for (int row = 1; row < 12; ++row)  // row 0 of 12 done is the bar's value before it
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::to_string(row) + " / 12"), seen.end())
        << row;
  EXPECT_EQ(panel1.front(), QString::fromUtf8("ウォッチリストを取得中"));
  EXPECT_EQ(bar->format(), QStringLiteral("%v / %m"));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_FALSE(Busy());
}

// A page's completion only schedules the bar's paint: the window's next paint
// takes it along.
TEST_F(RefreshWindow, ProgressIsPaintedLaterNotInsideThePagesCompletion) {
  window->Window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window->Window()));
  QProgressBar* bar = &window->Find<QProgressBar>("ProgressBar1");
  class TPaints final : public QObject {
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      count += e->type() == QEvent::Paint;
      return false;
    }
  } painted;
  bar->installEventFilter(&painted);
  const int& paints = painted.count;
  for (int done = 1; done <= 3; ++done) {
    window->Face().ShowProgress(done, 4);
    EXPECT_EQ(paints, 0) << done;
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 5000));
  EXPECT_EQ(bar->value(), 3);
  EXPECT_TRUE(bar->isVisible());
}

TEST_F(RefreshWindow, ItemPageFindsItsRowAgainAfterSortOrDeletion) {
  SignIn();
  for (const char* id : {"w1", "w2"}) service.PutAuction(Auction(id, 700, 200min));
  AddRow(0, "w1", "1");
  AddRow(0, "w2", "1");
  window->ShowTab(0);
  const sim::Fault slow{sim::Fault::Kind::Stall, 503, "", 300ms, 0, 1};

  // Sorted while the page of w1 is on its way: w1 now stands second.
  service.SetFault("/jp/auction/w1", slow);
  window->SelectRow(0, 0);
  Refresh().DetailNewClick();
  List(0).Reorder({1, 0});
  ASSERT_TRUE(Settle());
  EXPECT_EQ(List(0).Row(0).SubItems[0], "w2");
  EXPECT_EQ(List(0).Row(0).SubItems[4], "-");
  EXPECT_EQ(List(0).Row(1).SubItems[4], "12/25 00:50:00");
  const std::vector<std::string> w1 = List(0).Row(1).SubItems;

  // Deleted while its page is on its way: no other row is written.
  service.SetFault("/jp/auction/w2", slow);
  window->SelectRow(0, 0);
  Refresh().DetailNewClick();
  List(0).RemoveRows(0, 1);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(List(0).RowCount(), 1);
  EXPECT_EQ(List(0).Row(0).SubItems, w1);
  EXPECT_FALSE(Busy());
}

// The walk visits the rows it started with by their keys: heading clicks
// (both directions) and a deletion while pages are on their way make it fetch
// no row twice and skip none, and pass over the row deleted.
TEST_F(RefreshWindow, DetailWalkFetchesEachRowOnceWhileTheListIsSortedAndShrinks) {
  SignIn();
  const std::vector<std::string> ids{"w3", "w1", "w5", "w2", "w6", "w4"};
  for (const std::string& id : ids) {
    service.PutAuction(Auction(id, 700, 200min));
    AddRow(0, id, "1");
  }
  window->ShowTab(0);
  // Each page read is followed, once its completion has started the next
  // page, by what a user might do meanwhile.
  std::vector<std::string> read;
  std::string deleted;
  TListModel& list = List(0);
  QObject::connect(&list, &QAbstractItemModel::dataChanged, &list, [&](const QModelIndex& at) {
    if (at.column() != ColumnOf(TSubItem::kEndTime)) return;
    read.push_back(list.Row(at.row()).SubItems[0]);
    const std::size_t step = read.size();
    QTimer::singleShot(0, &list, [&, step] {
      if (step <= 2) {  // ascending, then descending by title
        window->ClickHeading(0, 0);
      } else if (step == 3) {  // a row not yet read nor in flight
        for (int row = 0; row < list.RowCount(); ++row) {
          const std::string id = list.Row(row).SubItems[0];
          if (id != Refresh().State().DetailAuctionID &&
              std::find(read.begin(), read.end(), id) == read.end()) {
            deleted = id;
            list.RemoveRows(row, 1);
            break;
          }
        }
      }
    });
  });
  Refresh().RaiseDue(TDue::WatchDetail);
  Transfers().EnterBusy();
  const auto requests = Tick();

  ASSERT_FALSE(deleted.empty());
  ASSERT_EQ(list.RowCount(), 5);
  std::vector<std::string> expected;
  for (const std::string& id : ids)
    if (id != deleted) expected.push_back("/jp/auction/" + id);
  std::vector<std::string> fetched = requests;
  std::sort(fetched.begin(), fetched.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fetched, expected);
  for (const ListRow& r : list.Rows()) EXPECT_EQ(r.SubItems[4], "12/25 00:50:00") << r.SubItems[0];
  std::vector<std::string> descending{"w6", "w5", "w4", "w3", "w2", "w1"};
  std::erase(descending, deleted);
  EXPECT_EQ(Ids(0), descending);
  EXPECT_FALSE(Refresh().State().WatchDetailDue);
  EXPECT_FALSE(Refresh().State().ListTransferActive);
  EXPECT_FALSE(Busy());
}

TEST_F(RefreshWindow, NotSignedInTheDetailWalkWaitsBusyUntilStop) {
  // Guests: the status pages name nobody.
  Refresh().btnRefreshClick();
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_TRUE(window->Session().LoginID.empty());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Tick(), std::vector<std::string>{});
    EXPECT_TRUE(Busy());
    EXPECT_TRUE(Refresh().State().WatchDetailDue);
  }
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  ASSERT_TRUE(window->Click("btnStop"));
  EXPECT_FALSE(Busy());
  EXPECT_EQ(Tick(), std::vector<std::string>{});
  EXPECT_FALSE(Busy());
}

TEST_F(RefreshWindow, StopEndsAPageChainAfterThePageInFlight) {
  SignIn();
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 5; });
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i) ids.push_back("w" + std::to_string(200 + i));
  for (const std::string& id : ids) service.PutAuction(Auction(id, 100, 300min));
  service.Watch("alice", ids);
  // The first page comes slowly: its head, with the link to the second
  // page, is in the file when stop is pressed.
  service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::SlowBody, 200, "", 500ms, 3000, 1});
  Refresh().RaiseDue(TDue::Watch);
  fake.now = fake.now.addSecs(1);
  window->Tick();
  const QString file = window->DataPath(QStringLiteral("watchlist.html"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile(file).size() >= 3000; }, 10000));
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  ASSERT_TRUE(window->Click("btnStop"));
  ASSERT_TRUE(Settle());
  QTest::qWait(300);
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("apg=2"));  // the completion saw a next page...
  EXPECT_EQ(service.Requests().size(), 1u);        // ...and did not fetch it
  EXPECT_FALSE(Refresh().State().ListTransferActive);
  EXPECT_FALSE(Refresh().State().WatchDue);
  EXPECT_FALSE(Busy());
}

// A chain whose next page does not arrive: a server error, or stop pressed
// before the page was sent. The file then still holds the page before, link
// to the next page included; read again it would repeat its rows and fetch
// the same failing page for ever.
// A refresh whose first page does not arrive must not read the last page of
// the refresh before (the file it left) as its first: 12 rows became 2.
TEST_F(RefreshWindow, AFirstPageThatDoesNotArriveLeavesTheListAsItWas) {
  WatchTwelveOnThreePages();
  window->Settings().NoDetailCheck = true;
  Refresh().RaiseDue(TDue::Watch);
  ASSERT_EQ(Tick().size(), 3u);
  ASSERT_EQ(List(0).RowCount(), 12);
  for (const sim::Fault& fault : {sim::Fault{sim::Fault::Kind::Status, 503, "", 0ms, 0, -1},
                                  sim::Fault{sim::Fault::Kind::Close, 200, "", 0ms, 0, -1},
                                  sim::Fault{sim::Fault::Kind::CutBody, 200, "", 0ms, 1500, -1}}) {
    service.SetFault("/jp/show/mystatus", fault);
    Refresh().RaiseDue(TDue::Watch);
    EXPECT_EQ(Tick().size(), 1u);
    EXPECT_EQ(List(0).RowCount(), 12);
    EXPECT_FALSE(Refresh().State().ListTransferActive);
    EXPECT_FALSE(Busy());
  }
  window->Close();
  EXPECT_EQ(ParseListFile(window->ListFile(0)).size(), 12u);
}

TEST_F(RefreshWindow, ANextPageThatDoesNotArriveEndsTheChainWithoutRepeatingRows) {
  SignIn();
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 5; });
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back("n" + std::to_string(300 + i));
  for (const std::string& id : ids) service.PutAuction(Auction(id, 100, 300min));
  service.Watch("alice", ids);
  window->Settings().NoDetailCheck = true;
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "server error");
    List(0).Clear();
    AddRow(0, "n999", "1");  // what the list held before this refresh
    service.ClearFaults();
    const std::size_t before = service.Requests().size();
    // The first page is held back a little, so that the second one can be
    // made to fail (or stop can be pressed) while it is on its way.
    service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Stall, 503, "", 300ms, 0, 1});
    Refresh().RaiseDue(TDue::Watch);
    fake.now = fake.now.addSecs(1);
    window->Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() > before; }, 5000));
    if (stop) {
      // The second page waits long enough for stop to come first.
      service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Stall, 503, "", 2000ms, 0, -1});
      ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() > before + 1; }, 5000));
      ASSERT_TRUE(window->Click("btnStop"));
    } else {
      service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Status, 503, "", 0ms, 0, -1});
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Busy() && !Transfers().AnyTransferRunning(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(service.Requests().size(), before + 2);  // the two pages, once each
    std::vector<std::string> got = Ids(0);
    std::sort(got.begin(), got.end());
    // A page that did not arrive leaves the list as it was before the
    // refresh; a stop keeps the pages that were read.
    EXPECT_EQ(got, stop ? std::vector<std::string>(ids.begin(), ids.begin() + 5)
                        : std::vector<std::string>{"n999"});
    EXPECT_FALSE(Refresh().State().ListTransferActive);
    EXPECT_TRUE(NoNextPageInFlight());
  }
}

// A command that enters the busy state while a next page is on its way (a
// login, a bid's result) must not make that page replace the pages before.
TEST_F(RefreshWindow, ABusyCommandDuringAChainKeepsTheEarlierPages) {
  SignIn();
  service.Model().With([](sim::WorldData& w) { w.statusPageSize = 5; });
  std::vector<std::string> ids;
  for (int i = 0; i < 8; ++i) ids.push_back("p" + std::to_string(400 + i));
  for (const std::string& id : ids) service.PutAuction(Auction(id, 100, 300min));
  service.Watch("alice", ids);
  window->Settings().NoDetailCheck = true;
  service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Stall, 503, "", 300ms, 0, 2});
  Refresh().RaiseDue(TDue::Watch);
  fake.now = fake.now.addSecs(1);
  window->Tick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() == 2; }, 5000));
  Transfers().EnterBusy();
  ASSERT_TRUE(Settle());
  std::vector<std::string> got = Ids(0);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, ids);
}

// Stop does not wait for a transfer that hangs. When a tick has started a
// new refresh meanwhile, the late completion of the stopped one must not
// mark that refresh ended: the window would turn idle with it running, and
// the next tick would start a second chain beside it.
TEST_F(RefreshWindow, ALateCompletionAfterStopLeavesTheNewerRefreshRunning) {
  SignIn();
  service.PutAuction(Auction("w1", 700, 200min));
  AddRow(0, "w1", "1");
  window->Settings().NoDetailCheck = true;
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  service.SetFault("/jp/auction/w1", {sim::Fault::Kind::Stall, 503, "", 1000ms, 0, 1});
  Refresh().RaiseDue(TDue::WatchDetail);
  fake.now = fake.now.addSecs(1);
  window->Tick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return service.Requests().size() == 1; }, 5000));
  EXPECT_EQ(Refresh().State().DetailWalkList, 0);
  ASSERT_TRUE(window->Click("btnStop"));
  ASSERT_TRUE(Transfers().AnyTransferRunning());
  // The walk is ended at once; its row's page may still arrive.
  EXPECT_EQ(Refresh().State().DetailWalkList, -1);
  EXPECT_EQ(Refresh().State().DetailWalkRow, 0);
  EXPECT_FALSE(Refresh().State().ListTransferActive);

  service.SetFault("/jp/show/mystatus", {sim::Fault::Kind::Stall, 503, "", 2500ms, 0, 1});
  Refresh().RaiseDue(TDue::Selling);
  fake.now = fake.now.addSecs(1);
  window->Tick();
  // The stopped item page arrives while the selling page is on its way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Transfers().Running().Records().size() == 1; }, 5000));
  EXPECT_TRUE(Refresh().State().ListTransferActive);
  EXPECT_TRUE(Busy());
  Refresh().RaiseDue(TDue::Won);
  fake.now = fake.now.addSecs(1);
  window->Tick();
  QTest::qWait(200);
  EXPECT_EQ(service.Requests().size(), 2u);  // no won page beside the selling page
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Tick(), std::vector<std::string>{"/jp/show/mystatus?select=won"});
  EXPECT_FALSE(Busy());
}

TEST_F(RefreshWindow, WonAndClosedTakeTheRatingsOfSavedFeedbackPages) {
  SignIn();
  sim::Auction won = Auction("k1", 100, -30min);
  won.bidder = "alice";
  won.bids = 1;
  won.history.push_back({"alice", 100, service.Clock().Now() - 2h});
  service.PutAuction(won);
  sim::Auction won2 = won;
  won2.id = "k2";
  service.PutAuction(won2);
  QFile page(window->DataPath(QStringLiteral("vk1.html")));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.write("<p>\xA1\xD6 good \xA1\xD7</p>\n");  // EUC-JP corner brackets
  page.close();
  Refresh().RaiseDue(TDue::Won);
  Tick();
  ASSERT_EQ(List(3).RowCount(), 2);
  for (const ListRow& r : List(3).Rows())
    EXPECT_EQ(r.SubItems[3], r.SubItems[0] == "k1" ? "good" : "-") << r.SubItems[0];
}

// Every page of a chain takes the end times and ratings of its rows' saved
// pages, and a page saved anew since the last refresh is read again.
TEST_F(RefreshWindow, EachListPageTakesItsSavedPagesAndAPageSavedAnewIsReadAgain) {
  WatchTwelveOnThreePages();
  sim::Auction won = Auction("k1", 100, -30min);
  won.bidder = "alice";
  won.bids = 1;
  for (int i = 1; i <= 6; ++i) {  // latest first: k1 alone on the second page
    won.id = "k" + std::to_string(i);
    won.end = service.Clock().Now() - std::chrono::minutes(36 - i);
    service.PutAuction(won);
  }
  const auto oldPage = [&](const QString& name, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(window->DataPath(name), bytes));
    QFile file(window->DataPath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
  };
  const auto fetchItemPage = [&](const std::string& id) {
    window->ShowTab(0);
    const std::vector<std::string> ids = Ids(0);
    const int row = static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    window->SelectRow(0, row);
    Refresh().DetailNewClick();
    ASSERT_TRUE(Settle());
  };
  const auto refresh = [&] {
    Refresh().RaiseDue(TDue::Watch);
    Tick();
    Refresh().RaiseDue(TDue::Won);
    Tick();
    ASSERT_EQ(List(0).RowCount(), 12);
    ASSERT_EQ(List(3).RowCount(), 6);
  };
  const auto endTime = [&](const std::string& id) {
    for (const ListRow& r : List(0).Rows())
      if (r.SubItems[0] == id) return r.SubItems[4];
    return std::string("no row");
  };
  const auto rating = [&](int row) { return List(3).Row(row).SubItems[3]; };

  refresh();
  const std::string listEnd = endTime("w111");
  // Item pages of a row on the first and on the last page, saved an hour ago.
  fetchItemPage("w100");
  fetchItemPage("w111");
  const std::string fetchedEnd = endTime("w111");
  ASSERT_NE(fetchedEnd, listEnd);
  QFile item(window->DataPath(QStringLiteral("w111.html")));
  ASSERT_TRUE(item.open(QIODevice::ReadWrite));
  ASSERT_TRUE(item.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                               QFileDevice::FileModificationTime));
  item.close();
  oldPage(QStringLiteral("vk5.html"), "<p>\xA1\xD6 good \xA1\xD7</p>\n");
  oldPage(QStringLiteral("vk1.html"), "<p>\xA1\xD6 fine \xA1\xD7</p>\n");
  refresh();
  EXPECT_EQ(endTime("w100"), fetchedEnd);
  EXPECT_EQ(endTime("w111"), fetchedEnd);
  EXPECT_EQ(endTime("w105"), listEnd);  // no saved page
  EXPECT_EQ(Ids(3), (std::vector<std::string>{"k6", "k5", "k4", "k3", "k2", "k1"}));
  EXPECT_EQ(rating(0), "-");
  EXPECT_EQ(rating(1), "good");
  EXPECT_EQ(rating(5), "fine");

  // Saved anew: the auction ends later now; the rating page of k1 changed.
  service.PutAuction(Auction("w111", 1000, 400min));
  fetchItemPage("w111");
  const std::string laterEnd = endTime("w111");
  ASSERT_NE(laterEnd, fetchedEnd);
  ASSERT_TRUE(
      WriteBytes(window->DataPath(QStringLiteral("vk1.html")), "<p>\xA1\xD6 best \xA1\xD7</p>\n"));
  ASSERT_TRUE(QFile::remove(window->DataPath(QStringLiteral("vk5.html"))));
  refresh();
  EXPECT_EQ(endTime("w111"), laterEnd);
  EXPECT_EQ(endTime("w100"), fetchedEnd);
  EXPECT_EQ(rating(1), "-");
  EXPECT_EQ(rating(5), "best");
}

TEST_F(RefreshWindow, WatchListWaitsForItsBusySlot) {
  SignIn();
  // Another watch-list transfer (an edit) holds the slot for a while.
  service.SetFault("/jp/config/remember", {sim::Fault::Kind::Stall, 503, "", 500ms, 0, 1});
  Transfers().StartTransfer(TSlot::WatchThread, WatchAddUrl("x1"), false,
                            QStringLiteral("watchlist.html"),
                            [this](const TTransferOutcome& o) { Refresh().WatchListDone(o); }, {});
  Refresh().RaiseDue(TDue::Watch);
  fake.answer = [](QDialog&) { return int(QMessageBox::Ok); };
  fake.now = fake.now.addSecs(1);
  window->Tick();
  EXPECT_EQ(fake.dialogTexts, QStringList{QStr(Sj("既に実行中です"))});
  EXPECT_TRUE(Refresh().State().WatchDue);
  ASSERT_TRUE(Settle());
  const auto next = Tick();
  EXPECT_EQ(next, std::vector<std::string>{"/jp/show/mystatus?select=watchlist&&watchclosed=0"});
  EXPECT_EQ(fake.dialogTexts.size(), 1);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

class LoginWindow : public RefreshWindow {
protected:
  // Answers the login dialog with these texts (nullopt: cancel), after
  // checking that it opened empty.
  void AnswerLogin(std::optional<std::pair<QString, QString>> typed) {
    fake.answer = [typed](QDialog& d) {
      auto* box = qobject_cast<TLoginBox*>(&d);
      if (!box) return int(QMessageBox::Ok);
      EXPECT_TRUE(box->Edit1->text().isEmpty());
      EXPECT_TRUE(box->Edit2->text().isEmpty());
      EXPECT_EQ(box->Edit2->echoMode(), QLineEdit::Password);
      if (!typed) return int(QDialog::Rejected);
      box->Edit1->setText(typed->first);
      box->Edit2->setText(typed->second);
      return int(QDialog::Accepted);
    };
  }
  std::vector<sim::LoggedRequest> LoginRequests() const {
    std::vector<sim::LoggedRequest> out;
    for (const auto& r : service.Requests())
      if (r.path == "/config/login") out.push_back(r);
    return out;
  }
};

TEST_F(LoginWindow, LoginSendsTheFormThenTheWatchListNamesTheUser) {
  AnswerLogin(std::pair{QStringLiteral("alice"), QStringLiteral("pw123")});
  Engine().SignIn().LoginClick();
  EXPECT_TRUE(Busy());
  EXPECT_EQ(window->Panel(1), QStr(Sj("ログイン中")));
  ASSERT_TRUE(Settle());
  const auto logins = LoginRequests();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].method, "GET");
  // The fixed part, the watch-list address on the item-page host, then the
  // typed ID and password as they are.
  EXPECT_EQ(logins[0].query,
            ".tries=1&&.src=auc&&.laste=&&promo=&&lg=&&.intl=&&.bypass=&&.chkP=Y&&.done=https://" +
                HostName(THostRole::ItemPage) +
                "/jp/show/mystatus?select=watchlist&&login=alice&&passwd=pw123");
  // The session record learns the ID from the page that follows, not from
  // the dialog.
  EXPECT_TRUE(window->Session().LoginID.empty());
  EXPECT_TRUE(window->Session().Password.empty());
  EXPECT_TRUE(Refresh().State().WatchDue);
  EXPECT_TRUE(Busy());

  window->Settings().NoDetailCheck = true;
  const auto next = Tick();
  ASSERT_EQ(next, std::vector<std::string>{"/jp/show/mystatus?select=watchlist&&watchclosed=0"});
  EXPECT_TRUE(service.Requests().back().cookiePresent);
  EXPECT_EQ(window->Session().LoginID, "alice");
  EXPECT_EQ(window->Title(), QStringLiteral("Bidwarden(alice)"));
  EXPECT_FALSE(Busy());
  EXPECT_FALSE(LogText().contains(QStringLiteral("pw123")));
}

TEST_F(LoginWindow, EmptyPasswordStillEndsTheQueryAndAFailedLoginStillRefreshes) {
  service.SetFault("/config/login", {sim::Fault::Kind::Status, 500, "", 0ms, 0, 1});
  AnswerLogin(std::pair{QStringLiteral("bob"), QString()});
  Engine().SignIn().LoginClick();
  ASSERT_TRUE(Settle());
  const auto logins = LoginRequests();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0].query.ends_with("&&login=bob&&passwd=")) << logins[0].query;
  EXPECT_TRUE(Refresh().State().WatchDue);
  EXPECT_TRUE(window->Find<QTabWidget>("PageControl1").isEnabled());
}

TEST_F(LoginWindow, CancelSendsNothingAndLeavesTheCommandsAlone) {
  AnswerLogin(std::nullopt);
  Engine().SignIn().LoginClick();
  EXPECT_EQ(fake.dialogTexts, QStringList{QStr(Sj("ログイン"))});
  EXPECT_FALSE(Busy());
  EXPECT_TRUE(window->Find<QToolButton>("btnRefresh").isEnabled());
  QTest::qWait(50);
  EXPECT_TRUE(service.Requests().empty());
}

TEST_F(LoginWindow, ASecondLoginOrLogoutWhileOneRunsIsRefused) {
  service.SetFault("/config/login", {sim::Fault::Kind::Stall, 503, "", 400ms, 0, 1});
  AnswerLogin(std::pair{QStringLiteral("alice"), QStringLiteral("pw123")});
  Engine().SignIn().LoginClick();
  Engine().SignIn().LoginClick();
  Engine().SignIn().LogoutClick();
  const QString busy = QStr(Sj("既に実行中です"));
  EXPECT_EQ(fake.dialogTexts.count(busy), 2);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(LoginRequests().size(), 1u);
}

TEST_F(LoginWindow, LogoutForgetsTheUser) {
  SignIn();
  window->Window().setWindowTitle(QStringLiteral("Bidwarden(alice)"));
  window->OpenMenu("File1");
  EXPECT_FALSE(window->Action("Login").isEnabled());
  EXPECT_TRUE(window->Action("Logout").isEnabled());
  AddRow(0, "x1", "1");
  Engine().SignIn().LogoutClick();
  EXPECT_EQ(window->Panel(1), QStr(Sj("ログアウト中")));
  EXPECT_TRUE(Busy());
  ASSERT_TRUE(Settle());
  const auto logins = LoginRequests();
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].query, ".lg=jp&&.intl=jp&&logout=1&&.src=auc&&.done=https://" +
                                 HostName(THostRole::Front) + "/jp");
  EXPECT_EQ(window->Title(), QStr(Sj("Bidwarden(ゲスト)")));
  EXPECT_TRUE(window->Session().LoginID.empty());
  EXPECT_TRUE(window->Session().Password.empty());
  EXPECT_FALSE(Busy());
  EXPECT_EQ(List(0).RowCount(), 1);  // lists stay as they are
  window->OpenMenu("File1");
  EXPECT_TRUE(window->Action("Login").isEnabled());
  EXPECT_FALSE(window->Action("Logout").isEnabled());
}

}  // namespace
}  // namespace bw

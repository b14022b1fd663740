// The quiet window before a scheduled bid in the real window: a refresh, a
// detail-walk step, a search page and a rating that come due or arrive in the
// three seconds before a reservation's second wait until its place-bid has
// gone, then go on in order; stop ends what waits. Time moves only when the
// test says; transfers are real, to the in-process stand-in of the service.
#include <QAction>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "Sim.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/FakeOutside.h"
#include "support/SimWindow.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using V = std::vector<std::string>;

const QDate kDay(2026, 7, 20);

// A request as the cases name it: "preview", "placebid", "select=bidding",
// "item w1", "search 2", "rating c1".
std::string Named(const sim::LoggedRequest& r) {
  const auto param = [&r](const std::string& name) {
    const std::string q = "&" + r.query + "&";
    const std::size_t at = q.find("&" + name + "=");
    return at == std::string::npos
               ? std::string()
               : q.substr(at + name.size() + 2, q.find('&', at + 1) - at - name.size() - 2);
  };
  if (r.path == "/jp/show/bid_preview") return "preview";
  if (r.path == "/jp/config/placebid") return "placebid";
  if (r.path == "/jp/show/mystatus") return "select=" + param("select");
  if (r.path.rfind("/jp/auction/", 0) == 0) return "item " + r.path.substr(12);
  if (r.path == "/search/auc") return "search 1";
  if (r.path == "/search") return "search " + param("apg");
  if (r.path == "/jp/config/leavefeedback") return "rating " + param("aID");
  return r.path;
}

class QuietWindow : public test::TSimWindowTest {
protected:
  void SetUp() override {
    fake.now = At(23, 14, 50);
    TSimWindowTest::SetUp();
    TAppSettings& s = window->Settings();
    // Only what a case raises comes due; no alert gets in the way.
    s.WatchInitTime = s.BiddingInitTime = s.SellingInitTime = 0;
    s.WatchDetailInitTime = s.BiddingDetailInitTime = 0;
    s.BiddingPrice1 = s.BiddingPrice2 = s.BidUpdateMail = false;
    window->Engine().Refresh().ResetRefreshCountdowns();
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
    // The reservation: b101 at 23:15:00.
    service.PutAuction(Auction("b101", 40min));
    List(ListIndex::Reservations)
        .AppendRow(
            ListRow{"item b101",
                    {"b101", "07/20 23:30:00", "1500", "07/20 23:15:00", Sj("入札待ち"), "1"},
                    0});
  }

  static QDateTime At(int h, int m, int s) { return QDateTime(kDay, QTime(h, m, s)); }
  void SetNow(const QDateTime& t) {
    fake.now = t;
    service.Clock().Set(sim::FromUnixSeconds(t.toSecsSinceEpoch()));
  }
  void TickAt(const QDateTime& t) {
    SetNow(t);
    window->Tick();
  }
  sim::Auction Auction(const std::string& id, std::chrono::minutes left) {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = "bob";
    a.price = a.startPrice = 1000;
    a.start = service.Clock().Now() - 24h;
    a.end = service.Clock().Now() + left;
    return a;
  }
  TListModel& List(int index) { return window->List(index); }
  TTransferService& Transfers() { return window->Engine().Transfers(); }
  // No transfer under way and no completion held for the quiet window: a
  // held one keeps its slot busy.
  bool Settle() {
    return QTest::qWaitFor(
        [&] {
          return !Transfers().AnyTransferRunning() &&
                 std::none_of(std::begin(kAllSlots), std::end(kAllSlots),
                              [&](TSlot slot) { return Transfers().SlotBusy(slot); });
        },
        15000);
  }
  bool StopOffered() { return window->Find<QToolButton>("btnStop").isEnabled(); }
  V Since(std::size_t from) const {
    V seen;
    const auto all = service.Requests();
    for (std::size_t i = from; i < all.size(); ++i) seen.push_back(Named(all[i]));
    return seen;
  }
  static V Sorted(V v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  std::string EndTime(int list, int row) { return List(list).Row(row).SubItems.at(4); }

  // Started before the window, arriving in it: the first item page of a
  // detail walk over w1 and w2 (`walk`), or else the first of two watch-list
  // pages; and the first of two search pages. Then a rating asked for in the
  // window. Returns where the requests stood.
  std::size_t WorkArrivingInTheWindow(bool walk) {
    std::vector<std::string> watched;
    for (int i = 1; i <= (walk ? 2 : 7); ++i) {
      const std::string id = "w" + std::to_string(i);
      service.PutAuction(Auction(id, 90min));
      if (walk)
        List(ListIndex::Watch).AppendRow(ListRow{"item " + id, {id, "1,000", "-", "-", "-"}, 0});
      watched.push_back(id);
    }
    if (!walk) service.Watch("alice", watched);
    service.Model().With([](sim::WorldData& w) { w.searchPageSize = w.statusPageSize = 5; });
    for (int i = 0; i < 7; ++i) {
      sim::Auction a = Auction("g" + std::to_string(100 + i), std::chrono::minutes(60 + i));
      a.title = "guitar " + std::to_string(i);
      service.PutAuction(a);
    }
    sim::Auction won = Auction("c1", -10min);
    won.bidder = "alice";
    won.feedback = "良い";
    service.PutAuction(won);
    List(ListIndex::Won).AppendRow(ListRow{"won c1", {"c1", "1,000", "bob", "-", "-"}, 0});

    const std::size_t before = service.Requests().size();
    window->SetText("Find", QStringLiteral("guitar"));
    EXPECT_TRUE(window->Click("btnFind"));
    window->Engine().Refresh().RaiseDue(walk ? TDue::WatchDetail : TDue::Watch);
    window->Tick();  // 23:14:50: the walk's or the chain's first page goes
    // Two seconds before the bid, before either answer was read.
    SetNow(At(23, 14, 58));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Transfers().AnyTransferRunning(); }, 15000));
    EXPECT_EQ(Sorted(Since(before)), Sorted({walk ? "item w1" : "select=watchlist", "search 1"}));
    // Arrived, but not read; their slots stay busy for them.
    EXPECT_TRUE(Transfers().SlotBusy(walk ? TSlot::ListThread : TSlot::WatchThread));
    EXPECT_TRUE(Transfers().SlotBusy(TSlot::FindThread));
    if (walk)
      EXPECT_EQ(EndTime(ListIndex::Watch, 0), "-");
    else
      EXPECT_EQ(List(ListIndex::Watch).RowCount(), 0);
    EXPECT_EQ(List(ListIndex::Search).RowCount(), 0);
    // Asked for now, a rating does not go out.
    window->SelectRow(ListIndex::Won, 0);
    EXPECT_TRUE(window->Trigger("ValueGet"));
    EXPECT_TRUE(Transfers().SlotBusy(TSlot::ValueThread));
    return before;
  }
};

TEST_F(QuietWindow, ARefreshDueInTheWindowWaitsUntilThePlaceBidWentThenRunsOnce) {
  const std::size_t before = service.Requests().size();
  TickAt(At(23, 14, 56));
  window->Engine().Refresh().RaiseDue(TDue::Selling);
  for (int s : {57, 58, 59}) TickAt(At(23, 14, s));
  QTest::qWait(50);
  EXPECT_EQ(Since(before), V{});
  EXPECT_TRUE(window->Engine().Refresh().State().SellingDue);

  // The place-bid's answer takes a while: the second passes, the window
  // stays open until the answer is back.
  service.SetFault("/jp/config/placebid",
                   sim::Fault{sim::Fault::Kind::Stall, 503, "", 1500ms, 0, 1});
  TickAt(At(23, 15, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Since(before) == V{"preview", "placebid"}; }, 5000));
  TickAt(At(23, 15, 1));
  EXPECT_TRUE(window->Engine().Quiet().QuietWindowOpen());
  ASSERT_TRUE(Settle());
  // The answer came: the refresh after the bid at once, the one due at the next tick.
  EXPECT_FALSE(window->Engine().Quiet().QuietWindowOpen());
  TickAt(At(23, 15, 2));
  ASSERT_TRUE(Settle());
  TickAt(At(23, 15, 3));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before), (V{"preview", "placebid", "select=bidding", "select=selling"}));
  EXPECT_EQ(List(ListIndex::Reservations).Row(0).SubItems.at(4), Sj("入札成功"));
  EXPECT_FALSE(StopOffered());
}

TEST_F(QuietWindow, ADetailStepASearchPageAndARatingWaitForThePlaceBidThenGoOn) {
  const std::size_t before = WorkArrivingInTheWindow(true);
  const std::size_t held = service.Requests().size();
  TickAt(At(23, 14, 59));
  QTest::qWait(100);
  EXPECT_EQ(service.Requests().size(), held);

  TickAt(At(23, 15, 0));
  ASSERT_TRUE(Settle());
  const V after = Since(held);
  ASSERT_GE(after.size(), 2u);
  // The bid first; then the held pages were read and their chains went on,
  // and the rating went out.
  EXPECT_EQ(V(after.begin(), after.begin() + 2), (V{"preview", "placebid"}));
  EXPECT_EQ(Sorted(V(after.begin() + 2, after.end())), (V{"item w2", "rating c1", "search 2"}));
  EXPECT_EQ(Since(before).size(), 7u);  // nothing twice
  EXPECT_NE(EndTime(ListIndex::Watch, 0), "-");
  EXPECT_NE(EndTime(ListIndex::Watch, 1), "-");
  EXPECT_EQ(List(ListIndex::Search).RowCount(), 7);
  EXPECT_EQ(List(ListIndex::Won).Row(0).SubItems.at(3), Sj("良い"));
  // The bidding list's refresh after the bid waited for the walk; the tick serves it.
  TickAt(At(23, 15, 1));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Since(before).back(), "select=bidding");
  EXPECT_FALSE(StopOffered());
}

TEST_F(QuietWindow, StopInTheWindowEndsWhatWaitsAndWhatArrivedIsReadAfterTheBid) {
  const std::size_t held = WorkArrivingInTheWindow(false) + 2;
  fake.answer = [](QDialog&) { return int(QMessageBox::Yes); };
  ASSERT_TRUE(window->Click("btnStop"));
  fake.answer = {};
  TickAt(At(23, 14, 59));
  EXPECT_EQ(List(ListIndex::Search).RowCount(), 0);  // still in the window: nothing read

  TickAt(At(23, 15, 0));
  ASSERT_TRUE(Settle());
  // No next watch-list page, search page or rating; the bid and its refresh went.
  EXPECT_EQ(Since(held), (V{"preview", "placebid", "select=bidding"}));
  EXPECT_EQ(List(ListIndex::Watch).RowCount(), 5);
  EXPECT_EQ(List(ListIndex::Search).RowCount(), 5);
  EXPECT_TRUE(window->Action("ValueGet").isEnabled());
  EXPECT_FALSE(StopOffered());
}

// The session ends in the window: what waits is never sent, what is held
// never runs, and the close does not wait for them.
TEST_F(QuietWindow, ClosingInTheWindowSendsAndRunsNothingThatWaits) {
  const std::size_t held = WorkArrivingInTheWindow(false) + 2;
  window->CloseQuietly();
  window.reset();
  QTest::qWait(100);
  EXPECT_EQ(Since(held), V{});
}

}  // namespace
}  // namespace bw

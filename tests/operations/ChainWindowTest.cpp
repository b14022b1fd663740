// How far the page chains go, in the real window against the in-process
// stand-in of the service: a list chain follows a next-page link only to the
// service's hosts, and every chain (lists, search) ends after its 100th page.
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>

#include "Sim.h"
#include "engine/refresh/ChainRules.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "support/SimWindow.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using sim::Fault;

const QString kForeignLine =
    QString::fromUtf8("次のページのリンク先がサービス外のため取得しません");
const QString kLimitLine =
    QString::fromUtf8("ページ数が上限の100に達したため次のページは取得しません");

class ChainWindow : public test::TSimWindowTest {
protected:
  void SetUp() override {
    TSimWindowTest::SetUp();
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Settings().NoDetailCheck = true;
    // Three watched auctions that also match a search: one page of each.
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
      sim::Auction a;
      a.id = "w" + std::to_string(100 + i);
      a.title = "guitar " + std::to_string(i);
      a.seller = "bob";
      a.price = a.startPrice = 1000;
      a.start = service.Clock().Now() - 24h;
      a.end = service.Clock().Now() + 300min;
      service.PutAuction(a);
      ids.push_back(a.id);
    }
    service.Watch("alice", ids);
  }
  // A watch-list refresh from the tick, to its end.
  void RefreshWatchList() {
    window->Engine().Refresh().RaiseDue(TDue::Watch);
    fake.now = fake.now.addSecs(1);
    window->Tick();
    Settle();
  }
  void Settle() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !Busy() && !window->Engine().Transfers().AnyTransferRunning(); }, 30000));
  }
  bool Busy() { return window->Find<QToolButton>("btnStop").isEnabled(); }
  QString LogText() { return window->LogText(); }
  const TRefreshState& Refresh() { return window->Engine().Refresh().State(); }
  // Log lines since the last call.
  QString NewLog() {
    const QString all = LogText();
    const QString text = all.mid(logSeen);
    logSeen = all.size();
    return text;
  }
  qsizetype logSeen = 0;
  std::size_t Requests(const std::string& path) const {
    std::size_t n = 0;
    for (const sim::LoggedRequest& r : service.Requests()) n += r.path.starts_with(path) ? 1 : 0;
    return n;
  }
};

TEST_F(ChainWindow, AListChainFollowsNoLinkOffTheService) {
  struct Case {
    const char* link;
    std::size_t requests;  // the first page, and the second when it is followed
  };
  const Case cases[] = {
      {"http://10.0.0.1:8080/jp/show/mystatus?select=watchlist&apg=2", 1},
      {"http://user.auctions.yahoo.co.jp@10.0.0.1/jp/show/mystatus?select=watchlist&apg=2", 1},
      {"https://user.auctions.yahoo.co.jp:8443/jp/show/mystatus?select=watchlist&apg=2", 1},
      {"/jp/show/mystatus?select=watchlist&apg=2", 1},
      {"http://user.auctions.yahoo.co.jp/jp/show/mystatus?select=watchlist&apg=2", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    service.Http().ClearRequests();
    service.SetFault("/jp/show/mystatus", {Fault::Kind::NextLink, 200, c.link, 0ms, 0, 1});
    RefreshWatchList();
    EXPECT_EQ(service.Requests().size(), c.requests);
    for (const sim::LoggedRequest& r : service.Requests())
      EXPECT_EQ(r.host, "user.auctions.yahoo.co.jp");
    EXPECT_EQ(NewLog().contains(kForeignLine), c.requests == 1);
    // The pages read stay (the sim's one page, again as the second); the
    // chain ended as after a last page.
    EXPECT_EQ(window->List(0).RowCount(), static_cast<int>(3 * c.requests));
    EXPECT_FALSE(Refresh().ListTransferActive);
    EXPECT_EQ(Refresh().NextPageInFlight, (std::array<bool, 5>{}));
  }
}

TEST_F(ChainWindow, AListChainEndsAfterItsHundredthPage) {
  service.SetFault("/jp/show/mystatus", {Fault::Kind::EndlessPages, 200, "", 0ms, 0, -1});
  RefreshWatchList();
  EXPECT_EQ(Requests("/jp/show/mystatus"), static_cast<std::size_t>(kMaxChainPages));
  EXPECT_EQ(service.Requests().back().query, "select=watchlist&watchclosed=0&apg=100");
  EXPECT_EQ(LogText().count(kLimitLine), 1);
  // Every page read is kept (the sim repeats its one page past the last).
  EXPECT_EQ(window->List(0).RowCount(), 3 * kMaxChainPages);
  EXPECT_FALSE(Refresh().ListTransferActive);

  // The next refresh starts a chain of its own, from its first page.
  service.ClearFaults();
  RefreshWatchList();
  EXPECT_EQ(Requests("/jp/show/mystatus"), static_cast<std::size_t>(kMaxChainPages) + 1);
  EXPECT_EQ(window->List(0).RowCount(), 3);
}

TEST_F(ChainWindow, ASearchEndsAfterItsHundredthPage) {
  service.SetFault("/search*", {Fault::Kind::EndlessPages, 200, "", 0ms, 0, -1});
  window->ShowTab(ListIndex::Search);
  window->SetText("Find", QStringLiteral("guitar"));
  QTest::keyClick(&window->Find<QLineEdit>("Find"), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Requests("/search"), static_cast<std::size_t>(kMaxChainPages));
  EXPECT_EQ(window->Engine().Search().State().FindPage, kMaxChainPages);
  EXPECT_EQ(LogText().count(kLimitLine), 1);
  EXPECT_EQ(window->List(ListIndex::Search).RowCount(), 3 * kMaxChainPages);
}

}  // namespace
}  // namespace bw

#pragma once
// Scheduled bids in the real window against the in-process sim, for the
// tests of bids in two stages and of groups: the sim's clock and the
// window's move together, only when the test says.
#include <QDateTime>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sim.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "support/SimWindow.h"

namespace bw::test {

using namespace std::chrono_literals;

inline constexpr int kReservationList = 6;

class TSnipeWindow : public TSimWindowTest {
protected:
  void SetUp() override {
    fake.now = At(20, 0, 0);
    TSimWindowTest::SetUp();
    TAppSettings& s = window->Settings();
    // Nothing but the bids and what they read.
    s.WatchInitTime = s.BiddingInitTime = s.SellingInitTime = 0;
    s.WatchDetailInitTime = s.BiddingDetailInitTime = 0;
    s.BiddingPrice1 = s.BiddingPrice2 = s.BidUpdateMail = s.BiddingOK = false;
    s.BiddingCountDown = false;
    s.PreviewLead = 10;
    window->Engine().Refresh().ResetRefreshCountdowns();
    service.SignInBrowser("alice");
    window->Session().LoginID = "alice";
    window->Session().Password = "pw123";
  }

  static QDateTime At(int h, int m, int s) { return QDateTime(QDate(2026, 7, 20), QTime(h, m, s)); }
  void SetNow(const QDateTime& t) {
    fake.now = t;
    service.Clock().Set(sim::FromUnixSeconds(t.toSecsSinceEpoch()));
  }
  void PutAuction(const std::string& id, const QDateTime& end) {
    sim::Auction a;
    a.id = id;
    a.title = "item " + id;
    a.seller = "bob";
    a.price = a.startPrice = 1000;
    a.start = service.Clock().Now() - 24h;
    a.end = sim::FromUnixSeconds(end.toSecsSinceEpoch());
    service.PutAuction(a);
  }
  bool Settle() {
    return QTest::qWaitFor([&] { return !window->Engine().Transfers().AnyTransferRunning(); },
                           15000);
  }
  // The tick of `t`, and everything it started, answered and read.
  void TickAt(const QDateTime& t) {
    SetNow(t);
    window->Tick();
    EXPECT_TRUE(Settle());
  }
  // Every second from `from` to `to`, as a running program ticks.
  void TickThrough(const QDateTime& from, const QDateTime& to) {
    for (QDateTime t = from; t <= to; t = t.addSecs(1)) TickAt(t);
  }
  std::uint64_t AddReservation(const std::string& id, const std::string& end,
                               const std::string& time, const std::string& group = "") {
    ListRow r{"item " + id, {id, end, "1500", time, Sj("入札待ち"), "1"}, 0};
    if (!group.empty()) r.SubItems.push_back(group);
    return window->List(kReservationList).AppendRow(r);
  }
  std::string State(int row) { return window->List(kReservationList).Row(row).SubItems.at(4); }
  // Bid requests that reached the sim, "preview ID" or "placebid ID", with
  // the sim's second they came in.
  struct TBidSeen {
    std::string what;
    QDateTime second;
  };
  std::vector<TBidSeen> Bids() const {
    std::vector<TBidSeen> seen;
    for (const auto& r : service.Requests()) {
      const bool preview = r.path == "/jp/show/bid_preview";
      if (!preview && r.path != "/jp/config/placebid") continue;
      const std::size_t at = r.query.find("ItemID=");
      const std::string id =
          at == std::string::npos ? "" : r.query.substr(at + 7, r.query.find('&', at) - at - 7);
      seen.push_back({(preview ? "preview " : "placebid ") + id,
                      QDateTime::fromSecsSinceEpoch(sim::UnixSeconds(r.simTime))});
    }
    return seen;
  }
  std::vector<std::string> BidsIn(const QDateTime& second) const {
    std::vector<std::string> in;
    for (const TBidSeen& b : Bids())
      if (b.second == second) in.push_back(b.what);
    return in;
  }
};

}  // namespace bw::test

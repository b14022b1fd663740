// The readers on the pages the sim serves, asked for at the addresses the
// program sends: readers and sim must agree on real pages, not only on the
// hand-made fixtures.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "Model.h"
#include "Pages.h"
#include "Service.h"
#include "SimClock.h"
#include "engine/readers/EucText.h"
#include "engine/readers/ItemPage.h"
#include "engine/readers/OperationPages.h"
#include "engine/readers/StatusPage.h"
#include "engine/transfer/Endpoints.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using sim::Auction;
using sim::ListKind;

constexpr long long kNow = 1766232000;  // 2025-12-20 12:00:00 UTC

// Lets a cell such as "1,200 円" be compared with std::to_string, which gives "1200". Working byte
// by byte is sound in CP932, since neither byte of a two-byte character lies in the range of '0'
// to '9'.
std::string Digits(std::string_view text) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Takes off ASCII blanks at both ends only. A remaining-time cell can come with a leading blank,
// as " 2日", where the sim's own text is compared without one.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "MM/DD hh:mm:00" in local time, as the clock text shows the end's minute.
std::string ClockMinute(sim::TimePoint t) {
  // localtime_r follows the time zone of the test process, so the expected text depends on that
  // setting.
  const std::time_t s = static_cast<std::time_t>(sim::UnixSeconds(t));
  std::tm tm{};
  localtime_r(&s, &tm);
  char buf[32];
  // tm_mon counts from 0, so December is 11 and prints as 12. The seconds are written as a fixed
  // "00": an end at 17:30:45 gives "17:30:00".
  std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d:00", tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return buf;
}

// Joins the sim's world, clock and service in one process, with no socket between. Tests change
// the world through With, Fetch turns a program address into a request for the service, and the
// readers get the converted page. Expected values come from the same world, so a test compares
// what was read with what the page was written from.
class SimPages : public testing::Test {
protected:
  sim::World world;
  sim::SimClock clock;
  // Built from world and clock, so it has to stay declared after them: members are constructed in
  // the order of declaration.
  sim::Service service{world, clock};
  sim::TimePoint now = sim::FromUnixSeconds(kNow);

  void SetUp() override {
    // Set comes before Freeze, and now is read back afterwards. All the start and end times below
    // are reckoned from that one instant, and the remaining times in the pages must agree with it.
    clock.Set(now);
    clock.Freeze();
    now = clock.Now();  // the frozen instant the pages are written at
    world.With([&](sim::WorldData& w) {
      w.accounts["alice"] = "pw123";
      w.browserUser = "alice";  // signed in as a browser would be
      // Stores a copy under the auction's id, so a field has to be set before put; a later change
      // to the local variable would not reach the world.
      auto put = [&](Auction a) { w.auctions[a.id] = a; };
      // Seven auctions, e1000001 to e1000007. Odd i gives a leader and three bids, even i gives
      // neither, so the readers meet both kinds of row. The ends run from 5 h 30 min for i = 0 to
      // 125 h 30 min for i = 6.
      for (int i = 0; i < 7; ++i) {
        Auction a;
        a.id = "e" + std::to_string(1000001 + i);
        a.title = "腕時計 ステンレス 美品 " + std::to_string(i);
        a.seller = "bob";
        a.price = 1200 + 100 * i;
        a.bidder = i % 2 ? "carol" : "";
        a.bids = i % 2 ? 3 : 0;
        a.start = now - 24h;
        a.end = now + std::chrono::hours(5 + 20 * i) + 30min;
        a.isNew = i == 0;
        put(a);
        w.watch["alice"].push_back(a.id);
      }
      Auction soon;  // ends in 30 minutes: shown red and bold
      soon.id = "c2000001";
      soon.title = "青い傘 長傘";
      soon.seller = "bob";
      soon.price = 500;
      soon.bidder = "alice";
      soon.bids = 1;
      soon.start = now - 48h;
      soon.end = now + 30min;
      soon.autoExtend = false;
      put(soon);
      w.watch["alice"].push_back(soon.id);

      Auction selling;
      selling.id = "s3000001";
      selling.title = "文庫本 まとめて";
      selling.seller = "alice";
      selling.start = now - 1h;
      selling.end = now + 72h;
      put(selling);

      Auction won;
      won.id = "d4000001";
      won.title = "古いカメラ";
      won.seller = "dave";
      won.bidder = "alice";
      won.bids = 2;
      won.price = 5000;
      won.start = now - 96h;
      won.end = now - 24h;
      // Read back by the feedback test, which expects "なし" for the closed auction below, where no
      // feedback is set.
      won.feedback = "良い";
      put(won);

      Auction closed;
      closed.id = "b5000001";
      closed.title = "陶器の皿";
      closed.seller = "alice";
      closed.bidder = "erin";
      closed.bids = 1;
      closed.price = 800;
      closed.start = now - 96h;
      closed.end = now - 2h;
      put(closed);
      return 0;
    });
  }

  // The page at a program address, converted as the program reads it.
  std::string Fetch(const std::string& url, const std::string& body = {}) {
    sim::Request req;
    req.method = body.empty() ? "GET" : "POST";
    req.target = url;
    const std::size_t hostStart = url.find("://") + 3;
    const std::size_t pathStart = url.find('/', hostStart);
    req.host = url.substr(hostStart, pathStart - hostStart);
    const std::size_t q = url.find('?', pathStart);
    req.path = url.substr(pathStart, q == std::string::npos ? std::string::npos : q - pathStart);
    // Without the test for npos, q + 1 would wrap to 0 and the whole address would become the
    // query.
    req.query = q == std::string::npos ? std::string() : url.substr(q + 1);
    req.body = body;
    const sim::Response r = service.Handle(req);
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // that return void.
    EXPECT_EQ(r.status, 200) << url;
    return ConvertEucPage(r.body);
  }

  // A whole list as the refresh chain reads it: page after page by the link.
  std::vector<ListRow> ReadList(const std::string& firstUrl, int mode,
                                std::string* signedIn = nullptr) {
    std::vector<ListRow> rows;
    std::string url = firstUrl;
    // An empty link ends the chain. The limit of 20 pages ends it too if the links never run out,
    // so a paging error shows as a wrong row count and not as a hang.
    for (int page = 0; page < 20 && !url.empty(); ++page) {
      const StatusPageResult r = ParseStatusPage(Fetch(url), mode);
      EXPECT_NE(r.outcome, StatusOutcome::Broken) << url;
      // Overwritten on each page, so the caller gets the ID read from the last one.
      if (signedIn) *signedIn = r.signedInId;
      rows.insert(rows.end(), r.rows.begin(), r.rows.end());
      url = r.nextPageLink;
    }
    return rows;
  }

  // The sim's own ListOf chooses and orders the auctions, so a test checks the reading and not the
  // choice. ListOf gives pointers; the auctions are copied while still inside With, and the result
  // stays valid when the world changes later.
  std::vector<Auction> Expected(ListKind kind) {
    return world.With([&](sim::WorldData& w) {
      std::vector<Auction> out;
      for (const Auction* a : sim::ListOf(w, "alice", kind, now)) out.push_back(*a);
      return out;
    });
  }

  // Rows against the auctions they stand for; `third` names the column's user.
  void ExpectRows(const std::vector<ListRow>& rows, const std::vector<Auction>& auctions, int mode,
                  std::string (*third)(const Auction&)) {
    // Guards the indexing of auctions below. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(rows.size(), auctions.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const ListRow& r = rows[i];
      const Auction& a = auctions[i];
      SCOPED_TRACE(a.id);
      ASSERT_EQ(r.SubItems.size(), 5u);
      EXPECT_EQ(r.Title, Sj(a.title));
      EXPECT_EQ(r.SubItems[0], a.id);
      EXPECT_EQ(Digits(r.SubItems[1]), std::to_string(a.price));
      // An auction without bids has no bidder to compare, as e1000001; what the cell holds then is
      // left open.
      if (!third(a).empty()) {
        EXPECT_EQ(r.SubItems[2], Sj(third(a)));
      }
      if (mode == kWonMode || mode == kClosedMode) {
        EXPECT_EQ(r.SubItems[3], "-");
      } else {
        // Both sides are reckoned from the frozen now, so the texts can be compared exactly.
        EXPECT_EQ(Trimmed(r.SubItems[3]), Sj(sim::RemainingOf(a, now).text));
      }
      EXPECT_EQ(r.SubItems[4], "-");
    }
  }
};

// These two are plain functions so that they can be passed as the `third` pointer of ExpectRows.
std::string Bidder(const Auction& a) { return a.bidder; }
std::string Seller(const Auction& a) { return a.seller; }

TEST_F(SimPages, StatusListsReadAsTheSimListsThem) {
  std::string signedIn;
  const auto watch = ReadList(WatchListUrl(false), 0, &signedIn);
  EXPECT_EQ(signedIn, "alice");
  ASSERT_GT(Expected(ListKind::Watch).size(), 5u);  // more than one page: the chain is exercised
  ExpectRows(watch, Expected(ListKind::Watch), 0, Bidder);
  ExpectRows(ReadList(BiddingListUrl(), 1), Expected(ListKind::Bidding), 1, Bidder);
  ExpectRows(ReadList(SellingListUrl(), 2), Expected(ListKind::Selling), 2, Bidder);
  // Won: the seller from the feedback link; closed: the winner.
  ExpectRows(ReadList(WonListUrl(), kWonMode), Expected(ListKind::Won), kWonMode, Seller);
  ExpectRows(ReadList(ClosedListUrl(), kClosedMode), Expected(ListKind::Closed), kClosedMode,
             Bidder);
}

TEST_F(SimPages, AnEmptyListSaysSoAndALoginPageIsNoList) {
  world.With([](sim::WorldData& w) {
    w.watch["alice"].clear();
    return 0;
  });
  const StatusPageResult empty = ParseStatusPage(Fetch(WatchListUrl(false)), 0);
  // The outcome has to differ from that of the login page below: both give no rows, but only this
  // one is a list that was read.
  EXPECT_EQ(empty.outcome, StatusOutcome::NoItems);
  EXPECT_EQ(empty.signedInId, "alice");

  world.With([](sim::WorldData& w) {
    w.browserUser.clear();  // signed out: the service answers with its login page
    return 0;
  });
  const StatusPageResult login = ParseStatusPage(Fetch(BiddingListUrl()), 1);
  EXPECT_EQ(login.outcome, StatusOutcome::Broken);
  EXPECT_TRUE(login.rows.empty());
}

TEST_F(SimPages, ItemPagesGiveTheRecordAndTheEndMinute) {
  for (const char* id : {"e1000002", "c2000001"}) {
    SCOPED_TRACE(id);
    // at() throws for an unknown id, where operator[] would quietly add an empty auction to the
    // world.
    const Auction a = world.With([&](sim::WorldData& w) { return w.auctions.at(id); });
    const ItemPageResult r = ParseItemPage(Fetch(ItemPageUrl(id)));
    ASSERT_TRUE(r.endTimeRead);
    const auto& rows = r.detail.Rows;
    EXPECT_EQ(rows[TItemDetail::kEndTime], ClockMinute(a.end));
    EXPECT_EQ(rows[TItemDetail::kAuctionId], a.id);
    EXPECT_EQ(Digits(rows[TItemDetail::kPrice]), std::to_string(a.price));
    // rfind from position 0 is a test for a prefix: the cell may go on after the bidder's name. An
    // empty name matches any cell.
    EXPECT_EQ(rows[TItemDetail::kBidder].rfind(a.bidder.empty() ? "" : a.bidder, 0), 0u);
    EXPECT_EQ(Digits(rows[TItemDetail::kQuantity]), std::to_string(a.quantity));
    const long long unit = world.With([&](sim::WorldData&) { return sim::BidUnit(a); });
    EXPECT_EQ(Digits(rows[TItemDetail::kBidUnit]), std::to_string(unit));
    EXPECT_EQ(r.detail.AutoExtend, a.autoExtend);
  }
  // A removed auction is no item page.
  EXPECT_FALSE(ParseItemPage(Fetch(ItemPageUrl("e9999999"))).endTimeRead);
}

TEST_F(SimPages, SearchResultsCarryTheBidCountAndTheNewMark) {
  const auto url = FirstSearchUrl(Sj("腕時計"), "");
  ASSERT_TRUE(url);
  const std::vector<ListRow> rows = ReadList(*url, kSearchMode);
  // The watch list serves as the source of the expected hits, because each auction with this word
  // in its title is on it. A new one that is not watched would make the counts differ. The filter
  // drops c2000001 and leaves seven.
  std::vector<Auction> hits = Expected(ListKind::Watch);
  std::erase_if(hits, [](const Auction& a) { return a.title.find("腕時計") == std::string::npos; });
  // The search page is expected to list the earliest end first.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const Auction& x, const Auction& y) { return x.end < y.end; });
  ASSERT_EQ(rows.size(), hits.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(hits[i].id);
    EXPECT_EQ(rows[i].SubItems[0], hits[i].id);
    // In search mode this sub-item holds the bid count, where the status lists have a user. For i
    // = 1 the count is 3, for i = 0 it is 0.
    EXPECT_EQ(Digits(rows[i].SubItems[2]), std::to_string(hits[i].bids));
    EXPECT_EQ(rows[i].SubItems[4], hits[i].isNew ? "(new)" : "-");
  }
}

TEST_F(SimPages, ABidRunsFromThePreviewTokenToTheResult) {
  // e1000001 starts at 1200 with no bidder, so 5000 is enough to lead. The token has to come from
  // the preview page, since the address that places the bid carries it.
  const auto token =
      ReadBidPreviewToken(Fetch(BidPreviewUrl("e1000001", "alice", 1, "5000", "pw123")));
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->empty());
  const PlaceBidResult won =
      ReadPlaceBidResult(Fetch(PlaceBidUrl("e1000001", "alice", "5000", *token)));
  EXPECT_TRUE(won.highest);

  // Too low: the service apologises and the bid is not the highest.
  const auto again =
      ReadBidPreviewToken(Fetch(BidPreviewUrl("e1000001", "alice", 1, "1", "pw123")));
  // The preview gives a token even for a bid of 1; the refusal comes only when the bid is placed.
  ASSERT_TRUE(again);
  const PlaceBidResult low =
      ReadPlaceBidResult(Fetch(PlaceBidUrl("e1000001", "alice", "1", *again)));
  EXPECT_TRUE(low.apology);
  EXPECT_FALSE(low.highest);

  // A wrong password gives an error page, which has no place-bid form.
  EXPECT_FALSE(ReadBidPreviewToken(Fetch(BidPreviewUrl("e1000001", "alice", 1, "6000", "wrong"))));
}

TEST_F(SimPages, TheMobileConfirmationValueIsTheOneTheSimIssued) {
  const auto url = MobileConfirmUrl("me@mobile.example", "alice", "pw123");
  ASSERT_TRUE(url);
  const auto value = ReadMobileConfirmValue(Fetch(*url));
  ASSERT_TRUE(value);
  // The value must be a key in the sim's own table, so one cut short or read with markup around it
  // would fail here.
  const bool issued =
      world.With([&](sim::WorldData& w) { return w.mobileTokens.count(*value) == 1; });
  EXPECT_TRUE(issued) << *value;
}

TEST_F(SimPages, FeedbackPagesGiveTheRatingLeft) {
  EXPECT_EQ(ReadRatingText(Fetch(FeedbackUrl("dave", "d4000001"))), Sj("良い"));
  EXPECT_EQ(ReadRatingText(Fetch(FeedbackUrl("erin", "b5000001"))), Sj("なし"));
}

}  // namespace
}  // namespace bw

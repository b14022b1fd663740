#include "engine/bidding/BidFormRules.h"
#include "engine/bidding/BidRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/run/BidForms.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ground/SjisText.h"

namespace bw {
namespace {

TEST(ReservationTime, EndTimeLessLeadTime) {
  struct Case {
    const char* end;
    int year;
    std::int64_t h, m, s;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"07/20 23:30:00", 2026, 0, 15, 0, "07/20 23:15:00"},
      {"07/20 23:30:00", 2026, 0, 0, 90, "07/20 23:28:30"},
      // The year is dropped from both texts: reserved on New Year's Eve or read
      // after it, the time is the same.
      {"01/01 00:10:00", 2026, 0, 15, 0, "12/31 23:55:00"},
      {"01/01 00:10:00", 2027, 0, 15, 0, "12/31 23:55:00"},
      {"03/01 00:10:00", 2028, 0, 15, 0, "02/29 23:55:00"},
      {"03/01 00:10:00", 2026, 0, 15, 0, "02/28 23:55:00"},
      {"07/20 23:30:00", 2026, 999, 99, 99, "06/09 06:49:21"},
      {"07/20 23:30:00", 2026, -1, 0, 0, "07/21 00:30:00"},
      {"07/20 23:30:00", 2026, 0, 0, 0, "07/20 23:30:00"},
      {"7/2 3:04", 2026, 0, 15, 0, "07/02 02:49:00"},
      {"12/31 23:59:59", 2026, 0, 0, -1, "01/01 00:00:00"},
      // Not a date and time of the year: the caller reports it, adds nothing.
      {"02/29 12:00:00", 2026, 0, 15, 0, std::nullopt},
      {"13/01 00:00:00", 2026, 0, 15, 0, std::nullopt},
      {"07/20 24:00:00", 2026, 0, 15, 0, std::nullopt},
      {"07/20 23:60:00", 2026, 0, 15, 0, std::nullopt},
      {"07/20", 2026, 0, 15, 0, std::nullopt},
      {"(new)", 2026, 0, 15, 0, std::nullopt},
      {"-", 2026, 0, 15, 0, std::nullopt},
      {"", 2026, 0, 15, 0, std::nullopt},
      {"07/20 23:30:00x", 2026, 0, 15, 0, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReservationTime(c.end, c.year, c.h, c.m, c.s), c.want)
        << c.end << " " << c.h << ":" << c.m << ":" << c.s;
}

// Whole seconds both ways: every lead time of the first two days, and many
// beyond, comes back from the reservation time it made, second for second.
// Fractions of a day would lose a second on some of them.
TEST(ReservationTime, EveryLeadTimeComesBackExactly) {
  for (std::int64_t lead = 0; lead < 2 * 86400 + 20 * 86400; lead += lead < 2 * 86400 ? 1 : 997) {
    const auto t = ReservationTime("01/01 00:10:00", 2026, 0, 0, lead);
    ASSERT_TRUE(t) << lead;
    const auto back = LeadTimeOf("01/01 00:10:00", *t, 2026);
    ASSERT_TRUE(back) << lead;
    ASSERT_EQ(back->Hour * 3600 + back->Min * 60 + back->Sec, lead) << *t;
    ASSERT_EQ(back->Min, lead % 3600 / 60) << *t;
  }
}

TEST(ReservationTime, LeadTimeFromTheRowsTwoTimes) {
  struct Case {
    const char* end;
    const char* reservation;
    std::optional<TLeadTime> want;
  };
  const Case cases[] = {
      {"07/20 23:30:00", "07/20 23:15:00", TLeadTime{0, 15, 0}},
      {"07/20 23:30:00", "07/20 23:28:30", TLeadTime{0, 1, 30}},
      {"01/01 00:10:00", "12/31 23:55:00", TLeadTime{0, 15, 0}},
      {"07/20 23:30:00", "06/09 06:49:21", TLeadTime{1000, 40, 39}},
      {"07/20 23:30:00", "07/20 23:31:05", TLeadTime{0, -1, -5}},
      {"07/20 23:30:00", "(new)", std::nullopt},
      {"", "07/20 23:15:00", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = LeadTimeOf(c.end, c.reservation, 2026);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.reservation;
    if (got) {
      EXPECT_EQ(std::make_tuple(got->Hour, got->Min, got->Sec),
                std::make_tuple(c.want->Hour, c.want->Min, c.want->Sec))
          << c.reservation;
    }
  }
}

ListRow Reservation(const std::string& id, const std::string& time, const std::string& state,
                    bool withQuantity = true) {
  ListRow r{"t " + id, {id, "07/20 23:30:00", "1000", time, state}, 0};
  if (withQuantity) r.SubItems.push_back("1");
  return r;
}

// Each lead-time field read on its own: one that is not a number takes the
// dialog's default (0 h 15 min 0 s), the others keep what was typed.
TEST(BidForm, LeadTimeFieldsFallBackEachOnItsOwn) {
  struct Case {
    const char *hour, *min, *sec;
    std::int64_t h, m, s;
  };
  const Case cases[] = {
      {"1", "30", "5", 1, 30, 5},
      {"", "", "", 0, 15, 0},
      {"x", "", "-3", 0, 15, -3},
      {"2", "abc", "", 2, 15, 0},
      {"", "0", "90", 0, 0, 90},
      // Read as the settings file reads numbers: blanks, hexadecimal, 32 bits.
      {" 7", "$10", "0x1F", 7, 16, 31},
      {"99999999999", "1.5", "15s", 0, 15, 0},
  };
  for (const Case& c : cases) {
    const TLeadTime got = LeadTimeOfFields(c.hour, c.min, c.sec);
    EXPECT_EQ(std::make_tuple(got.Hour, got.Min, got.Sec), std::make_tuple(c.h, c.m, c.s))
        << c.hour << "|" << c.min << "|" << c.sec;
  }
}

// A changed reservation shows the time left of the item page without its
// remark in full-width parentheses.
TEST(BidForm, TimeLeftOfTheItemPageLosesItsRemark) {
  const std::pair<std::string, std::string> cases[] = {
      {Sj("3時間（終了 7月20日 23時30分）"), Sj("3時間")},
      {Sj("3時間"), Sj("3時間")},
      {Sj("（終了）"), ""},
      {"2 (x)", "2 (x)"},  // a half-width parenthesis is kept
  };
  for (const auto& [left, shown] : cases) {
    TItemDetail detail;
    detail.Rows[TItemDetail::kTimeLeft] = left;
    EXPECT_EQ(ItemViewOfDetail(TBiddingMode::ChangedReservation, "t", detail).TimeLeft, shown)
        << left;
  }
}

TEST(ReservationTrigger, FiresWaitingRowsOfTheSecondsLookedAt) {
  const std::string waiting = Sj("入札待ち"), inFlight = Sj("入札中"), won = Sj("入札成功");
  const std::vector<ListRow> rows = {
      Reservation("a1", "07/20 23:15:02", waiting),
      Reservation("a2", "07/20 23:15:00", waiting),
      Reservation("a3", "07/20 23:15:00", inFlight),        // fired already
      Reservation("a4", "07/20 23:15:01", waiting, false),  // stored without a quantity
      Reservation("a5", "07/20 23:15:00", waiting),
      Reservation("a6", "07/20 23:15:00", won),
      Reservation("a7", "07/19 23:15:00", waiting),      // another day, same time
      {"short", {"a8", "x", "1", "07/20 23:15:00"}, 0},  // no state column
  };
  struct Case {
    const char* what;
    std::vector<std::string> seconds;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"one second, both of its rows, top first", {"07/20 23:15:00"}, {1, 4}},
      {"a row without quantity", {"07/20 23:15:01"}, {3}},
      {"a second no row has", {"07/20 23:14:59"}, {}},
      {"a late tick: by second, then from the top",
       {"07/20 23:15:00", "07/20 23:15:01", "07/20 23:15:02"},
       {1, 4, 3, 0}},
      {"the seconds out of order still fire by second",
       {"07/20 23:15:02", "07/20 23:15:00"},
       {0, 1, 4}},
      {"no seconds (a second tick within one second)", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DueReservationRows(rows, c.seconds, waiting), c.want) << c.what;
}

TEST(ReservationTrigger, WaitingMeansStillAhead) {
  const std::string waiting = Sj("入札待ち");
  const std::int64_t now = *ReadClockSeconds("12/31 23:00:00", 2026);
  struct Case {
    const char* what;
    std::vector<ListRow> rows;
    bool want;
  };
  const Case cases[] = {
      {"later today", {Reservation("a", "12/31 23:00:01", waiting)}, true},
      {"just past", {Reservation("a", "12/31 23:00:00", waiting)}, false},
      {"after midnight: next year", {Reservation("a", "01/01 00:05:00", waiting)}, true},
      {"ahead but already fired", {Reservation("a", "12/31 23:30:00", Sj("入札中"))}, false},
      {"unreadable", {Reservation("a", "(new)", waiting)}, false},
      {"none", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnyReservationWaiting(c.rows, waiting, now), c.want) << c.what;
}

TEST(BidQueue, OneInFlightTheOthersInOrder) {
  TBidQueue q;
  EXPECT_TRUE(q.Offer(MakeBidOrder("a1", "100", 1, 11)));
  EXPECT_FALSE(q.Offer(MakeBidOrder("a2", "200", 1, 0)));  // made now, waits
  EXPECT_FALSE(q.Offer(MakeBidOrder("a3", "300", 2, 13)));
  EXPECT_FALSE(q.Offer(MakeBidOrder("a4", "400", 1, 14)));
  ASSERT_NE(q.InFlight(), nullptr);
  EXPECT_EQ(q.InFlight()->AuctionId, "a1");
  EXPECT_EQ(q.ScheduledWaiting(), 2u);  // a3 and a4; a2 was made now

  q.Forget(14);  // deleted while waiting: it never goes
  q.Forget(11);  // the one in flight records into no row, but is still a reservation's bid
  EXPECT_EQ(q.InFlight()->RowKey, 0u);
  EXPECT_EQ(q.InFlight()->AuctionId, "a1");
  EXPECT_TRUE(q.InFlight()->Scheduled);
  EXPECT_EQ(q.ScheduledWaiting(), 1u);

  std::vector<std::string> order;
  std::vector<std::size_t> scheduled;
  while (const auto next = q.Finish()) {
    order.push_back(next->AuctionId);
    scheduled.push_back(q.ScheduledWaiting());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"a2", "a3"}));
  EXPECT_EQ(scheduled, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(q.InFlight(), nullptr);
  EXPECT_TRUE(q.Offer(MakeBidOrder("a5", "1", 1, 0)));
}

TEST(BidQueue, FieldsCutAsTheSessionCutsThem) {
  const std::string long_amount(70, '9');
  const std::string kana = std::string(62, 'x') + Sj("円");  // 64 bytes, a pair at 62
  const TBidOrder o = MakeBidOrder(kana, long_amount, 1, 0);
  EXPECT_EQ(o.Amount, std::string(63, '9'));
  EXPECT_EQ(o.AuctionId, std::string(62, 'x'));
  struct Case {
    const char* text;
    int want;
  };
  for (const Case& c :
       {Case{"3", 3}, Case{"12", 12}, Case{"a", 1}, Case{"", 1}, Case{" 2", 2}, Case{"2a", 1}})
    EXPECT_EQ(QuantityOf(c.text), c.want) << c.text;
}

TEST(PlaceBid, TokenGoesLastAndTheAddressKeepsItsLimit) {
  const TBidOrder o = MakeBidOrder("b123", "1500", 3, 0);
  const auto url = PlaceBidRequest(o, "alice", "x1y2");
  ASSERT_TRUE(url);
  EXPECT_NE(url->find("/jp/config/placebid?comment=&&itemStyles=&&ItemID=b123&&login=alice&&cc=jp&&"
                      "Quantity=1&&Bid=1500&&bidType=1000&&a=x1y2"),
            std::string::npos);
  EXPECT_EQ(url->substr(url->size() - 8), "&&a=x1y2");

  // Exactly at the limit is sent; one byte more is not.
  const std::size_t room = PlaceBidUrlMax - url->size() + 4;
  EXPECT_EQ(PlaceBidRequest(o, "alice", std::string(room, 't'))->size(), PlaceBidUrlMax);
  EXPECT_FALSE(PlaceBidRequest(o, "alice", std::string(room + 1, 't')));
  EXPECT_FALSE(PlaceBidRequest(o, "alice", std::string(1 << 20, 't')));
}

}  // namespace
}  // namespace bw

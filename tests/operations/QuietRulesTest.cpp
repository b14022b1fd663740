// When the quiet window before a scheduled bid is open: the reservation rows,
// the time to the millisecond and where the bids stand, case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bidding/QuietRules.h"
#include "engine/bidding/ReservationRules.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// The index is built with these same two texts, so a row in another state, such as 入札成功, counts
// neither as waiting nor as firing.
const std::string kWaiting = Sj("入札待ち"), kFiring = Sj("入札中");

// The time may also be "-", which goes into the row as it is, without the date in front.
struct TRow {
  std::string time, state;  // time "hh:nn:ss" of 07/20
};

// "hh:nn:ss.mmm" of 07/20/2026 in civil milliseconds.
std::int64_t At(const std::string& t) {
  // "23:14:56.999" splits into "23:14:56" for the clock reader and "999" for the milliseconds. The
  // reader's result is used unchecked, so the text must be a valid time.
  return *ReadClockSeconds("07/20 " + t.substr(0, 8), 2026) * 1000 + std::stoi(t.substr(9));
}

TEST(QuietRules, OpensThreeSecondsBeforeAWaitingRowAndUntilItsPlaceBidHasGone) {
  const std::vector<TRow> one = {{"23:15:00", kWaiting}}, fired = {{"23:15:00", kFiring}},
                          firedThenOne = {{"23:15:00", kFiring}, {"23:15:02", kWaiting}},
                          others = {{"23:15:00", Sj("入札成功")},
                                    {"23:15:01", Sj("入札失敗")},
                                    {"23:15:01", ""}},
                          missedThenFar = {{"23:14:50", kWaiting}, {"23:15:05", kWaiting}},
                          farThenNear = {{"23:59:00", kWaiting}, {"23:15:02", kWaiting}},
                          noTimes = {{"25:15:00", kWaiting}, {"-", kWaiting}};
  // In flight: a reservation's bid (its place-bid answered or not), a bid
  // made now; a reservation's bid queued.
  const TBidRoad idle{}, preview{true, false, 0}, answered{true, true, 0}, bidNow{false, false, 0},
      queued{false, true, 1};
  struct Case {
    const char* what;
    const char* now;
    TBidRoad road;
    bool want;
    std::vector<TRow> rows;
  };
  // For a row at 23:15:00 the window opens at 23:14:57.000, exactly 3000 ms ahead, and lasts
  // through 23:15:00.999. From 23:15:01.000 the row counts as missed and holds nothing back. Once
  // a row has fired, the bid's progress decides instead, unless another waiting row is near: at
  // 23:15:00.400 the one at 23:15:02 is 1600 ms away.
  const std::vector<Case> cases = {
      {"nothing waits", "23:14:59.000", idle, false, {}},
      {"just over three seconds ahead", "23:14:56.999", idle, false, one},
      {"three seconds ahead", "23:14:57.000", idle, true, one},
      {"a millisecond before", "23:14:59.999", idle, true, one},
      {"in its second, before the tick fired it", "23:15:00.999", idle, true, one},
      {"its second passed unfired (missed)", "23:15:01.000", idle, false, one},
      {"fired, its preview on the way", "23:15:00.005", preview, true, fired},
      {"fired, its place-bid answered", "23:15:00.400", answered, false, fired},
      {"answered, the next row two seconds ahead", "23:15:00.400", answered, true, firedThenOne},
      {"a bid made now is no reservation's", "23:15:00.000", bidNow, false, {}},
      {"a reservation's bid queued behind another", "23:15:00.000", queued, true, {}},
      {"rows of other states never hold it", "23:14:59.000", idle, false, others},
      {"a missed row behind, the next one far ahead", "23:15:00.000", idle, false, missedThenFar},
      {"a far row and a near one", "23:15:00.000", idle, true, farThenNear},
      {"texts that are no time", "23:15:00.000", idle, false, noTimes},
  };
  for (const Case& c : cases) {
    std::vector<ListRow> rows;
    std::uint64_t key = 1;
    for (const TRow& r : c.rows) {
      const std::string time = r.time == "-" ? r.time : "07/20 " + r.time;
      rows.push_back({"t", {"a1", "07/20 23:30:00", "100", time, r.state, "1"}, key++});
    }
    TKeepAwakeIndex index(kWaiting, kFiring);
    const std::int64_t now = At(c.now);
    // Rebuild takes whole seconds and the query milliseconds: 23:14:56.999 is cut to second 56
    // here, so only the query can tell it from 23:14:57.000.
    index.Rebuild(rows, now / 1000);
    EXPECT_EQ(QuietWindowOpen(index, now, c.road), c.want) << c.what;
  }
}

// Row texts carry no year. Read as 2026, 01/01 00:00:01 would lie almost a year back and the
// window would stay shut.
TEST(QuietRules, ARowJustAfterNewYearIsReadInTheNewYear) {
  TKeepAwakeIndex index(kWaiting, kFiring);
  const std::int64_t now = *ReadClockSeconds("12/31 23:59:58", 2026) * 1000 + 500;
  index.Rebuild({{"t", {"a1", "01/01 00:10:00", "100", "01/01 00:00:01", kWaiting, "1"}, 1}},
                now / 1000);
  EXPECT_TRUE(QuietWindowOpen(index, now, {}));
  // The row is 2.5 seconds ahead of now and 3.5 seconds ahead of this earlier moment, which is
  // outside the three seconds. The index is not rebuilt in between.
  EXPECT_FALSE(QuietWindowOpen(index, now - 1000, {}));
}

}  // namespace
}  // namespace bw

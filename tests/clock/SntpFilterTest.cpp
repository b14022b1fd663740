// Which of several exchanges an adjustment keeps, how far its offset can be
// off, and how long each exchange may wait within the time-out.
#include "engine/clock/SntpFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace bw {
namespace {

// Only the two fields the filter tests need are set; the server time keeps its default.
TSntpMeasure Exchange(std::int64_t roundTrip, std::int64_t offset = 0) {
  TSntpMeasure m;
  m.roundTripMicros = roundTrip;
  m.offsetMicros = offset;
  return m;
}

TEST(SntpFilter, TheShortestRoundTripWinsAndBoundsTheError) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> roundTrips;
    std::optional<std::size_t> kept;
    std::int64_t bound;
  };
  // The bound is half the kept round trip, rounded up: 1401 gives (1401 + 1) / 2 = 701. In {0, -3,
  // 7} the -3 counts as 0 and so ties with the first, which stays; in {7, -3} it beats 7 and the
  // bound is 0.
  const Case cases[] = {
      {"none answered", {}, std::nullopt, 0},
      {"one", {1400}, 0, 700},
      {"shortest in the middle", {80000, 20000, 60000, 70000}, 1, 10000},
      {"shortest last", {60000, 50000, 40000, 10000}, 3, 5000},
      {"a tie keeps the earlier", {900, 300, 300, 500}, 1, 150},
      {"an odd round trip rounds the bound up", {5000, 1401}, 1, 701},
      // A hold longer than the trip is rounding or a misread stamp: it
      // counts as no round trip, not as better than none.
      {"a negative round trip counts as zero", {0, -3, 7}, 0, 0},
      {"a negative one after a positive one", {7, -3}, 1, 0},
  };
  for (const Case& c : cases) {
    std::vector<TSntpMeasure> answered;
    for (std::size_t i = 0; i < c.roundTrips.size(); ++i)
      answered.push_back(Exchange(c.roundTrips[i], static_cast<std::int64_t>(i)));
    const auto kept = ChooseSntpExchange(answered);
    EXPECT_EQ(kept, c.kept) << c.what;
    // `kept` is an index into `answered`, and nothing when the list is empty. The bound of the
    // "none answered" row is therefore not compared.
    if (kept) {
      EXPECT_EQ(SntpErrorBoundMicros(answered[*kept]), c.bound) << c.what;
    }
  }
}

TEST(SntpFilter, AnExchangeWaitsOnlyWhileItCouldStillWinAndNeverPastTheTimeOut) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> best;
    std::int64_t remaining;
    bool last;
    std::int64_t patience;
  };
  // The wait is the smaller of the time left and a patience. That patience is the best round trip
  // plus the slack once one answered, before that the first-patience constant, or the whole
  // remainder for the last exchange. Time left of -20 gives 0, not a negative wait.
  const Case cases[] = {
      {"nothing answered yet", std::nullopt, 5000000, false, kSntpFirstPatienceMicros},
      {"nothing answered, less time left", std::nullopt, 300000, false, 300000},
      {"the best so far and the slack", 1500, 5000000, false, 1500 + kSntpHoldSlackMicros},
      {"the last one has the rest while none answered", std::nullopt, 4000000, true, 4000000},
      {"once one answered, the last waits as the others", 1500, 4000000, true,
       1500 + kSntpHoldSlackMicros},
      {"the time-out passed", std::nullopt, -20, false, 0},
      {"the time-out passed, last", 1500, -20, true, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SntpPatienceMicros(c.best, c.remaining, c.last), c.patience) << c.what;
}

TEST(SntpFilter, TheBoundIsShownInMillisecondsRoundedUp) {
  // Tenths of a millisecond, rounded up so that the text never claims less than the bound: 601 us
  // becomes 0.7 and 12345 us becomes 12.4. Zero is shown as 0.1.
  const std::pair<std::int64_t, const char*> cases[] = {
      {700, "0.7"}, {650, "0.7"}, {601, "0.7"}, {0, "0.1"}, {12345, "12.4"}, {1000000, "1000.0"},
  };
  for (const auto& [micros, text] : cases) EXPECT_EQ(SntpBoundText(micros), text) << micros;
}

}  // namespace
}  // namespace bw

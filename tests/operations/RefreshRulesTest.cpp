#include "engine/refresh/RefreshRules.h"
#include "ground/ListRow.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

TEST(RefreshTick, DelayLandsJustPastTheNextSecondFromAnywhereInTheSecond) {
  for (int ms = 0; ms < 1000; ++ms) {
    const int delay = TickDelayMs(ms);
    ASSERT_GT(delay, 0) << ms;
    ASSERT_LE(delay, 1000 + TickMarginMs) << ms;
    ASSERT_EQ((ms + delay) % 1000, TickMarginMs) << ms;
  }
}

// Aimed from anywhere in a second but its last TickLeadUs, and woken by a
// timer up to two milliseconds late, the tick starts its work on the next
// second exactly. Within those last microseconds it wakes at once.
TEST(RefreshTick, AimAndWaitLandOnTheNextSecond) {
  for (int start : {1000000 - TickLeadUs, 999999}) EXPECT_EQ(TickAimMs(start), 0) << start;
  for (int start = 0; start <= 1000000 - TickLeadUs; start += 997) {
    const int aim = TickAimMs(start);
    ASSERT_GE(aim, 0) << start;
    for (int late : {0, 1, 500, 999, 1000, 1500, 1999}) {
      // Still before the second, then waiting out exactly the rest.
      const int woke = start + aim * 1000 + late;
      ASSERT_LT(woke, 1000000) << start << " late by " << late;
      ASSERT_EQ(woke + TickWaitUs(woke), 1000000) << start << " late by " << late;
    }
  }
  // Woken on the second or after it, or far from the next one (a clock set
  // back, or one that does not move), the tick runs at once.
  for (int woke : {0, 1, 2000, 500000, 1000000 - TickWaitLimitUs - 1})
    EXPECT_EQ(TickWaitUs(woke), 0) << woke;
  EXPECT_EQ(TickWaitUs(1000000 - TickWaitLimitUs), TickWaitLimitUs);
}

TEST(RefreshTick, TriggerSeesEverySecondSinceTheLastTick) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> last;
    std::int64_t now;
    std::vector<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"first tick", std::nullopt, 1000, {1000}},   {"on time", 999, 1000, {1000}},
      {"late by two", 997, 1000, {998, 999, 1000}}, {"same second twice", 1000, 1000, {}},
      {"backward step", 1005, 1000, {1000}},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsToTrigger(c.last, c.now), c.seconds) << c.what;

  // A forward step of an hour: only the last minute, ending at now, in order.
  const auto jump = SecondsToTrigger(1000, 1000 + 3600);
  ASSERT_EQ(jump.size(), static_cast<std::size_t>(TriggerLookBack));
  EXPECT_EQ(jump.front(), 1000 + 3600 - TriggerLookBack + 1);
  EXPECT_EQ(jump.back(), 1000 + 3600);
  // Exactly a minute late: nothing skipped, nothing repeated.
  const auto minute = SecondsToTrigger(1000, 1000 + TriggerLookBack);
  ASSERT_EQ(minute.size(), static_cast<std::size_t>(TriggerLookBack));
  EXPECT_EQ(minute.front(), 1001);
}

TEST(RefreshTick, ClockTextHasTwoDigitFieldsAndComparesAsBytes) {
  EXPECT_EQ(FormatClockText({12, 24, 21, 30, 5}), "12/24 21:30:05");
  EXPECT_EQ(FormatClockText({1, 2, 3, 4, 0}), "01/02 03:04:00");
  // The byte order of the texts is the time order within a year.
  EXPECT_LT(FormatClockText({9, 30, 23, 59, 59}), FormatClockText({10, 1, 0, 0, 0}));
}

TEST(RefreshCountdown, RaisesOncePerIntervalAndStaysOffAtZero) {
  struct Case {
    const char* what;
    std::int32_t start, interval;
    int seconds;
    int raised;
    std::int32_t after;
  };
  const Case cases[] = {
      {"default 900 over 1800 s", 900, 900, 1800, 2, 900},
      {"one short of the interval", 900, 900, 899, 0, 1},
      {"switched off", 0, 0, 5000, 0, 0},
      {"interval set to 0 after the start", 3, 0, 10, 1, 0},
      {"negative from a hand-edited file", -5, -5, 10, 0, -5},
      {"one-second interval", 1, 1, 5, 5, 1},
  };
  for (const Case& c : cases) {
    std::int32_t countdown = c.start;
    int raised = 0;
    for (int s = 0; s < c.seconds; ++s) raised += StepCountdown(countdown, c.interval);
    EXPECT_EQ(raised, c.raised) << c.what;
    EXPECT_EQ(countdown, c.after) << c.what;
  }
}

TEST(RefreshQueue, TakesTheFirstRaisedFlagInTheFixedOrder) {
  using W = TRefreshWork;
  // Flags in the order watch, bidding, selling, won, closed, watch detail,
  // bidding detail.
  struct Case {
    std::array<bool, 7> due;
    W work;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0}, W::None},    {{1, 1, 0, 0, 0, 1, 0}, W::Watch},
      {{0, 1, 0, 0, 1, 0, 0}, W::Bidding}, {{0, 0, 1, 1, 0, 0, 0}, W::Selling},
      {{0, 0, 0, 1, 1, 0, 1}, W::Won},     {{0, 0, 0, 0, 1, 1, 0}, W::Closed},
      {{0, 0, 0, 0, 0, 0, 1}, W::Details}, {{0, 0, 0, 0, 0, 1, 0}, W::Details},
  };
  for (const Case& c : cases) {
    TRefreshState r;
    bool* flags[] = {&r.WatchDue,  &r.BiddingDue,     &r.SellingDue,      &r.WonDue,
                     &r.ClosedDue, &r.WatchDetailDue, &r.BiddingDetailDue};
    for (std::size_t i = 0; i < 7; ++i) *flags[i] = c.due[i];
    EXPECT_EQ(NextRefreshWork(r), c.work);
    EXPECT_EQ(r.AnyDue(), c.work != W::None);
  }
}

TEST(RefreshCountdown, DefaultsFetchWatchAndBiddingEvery900SecondsOnly) {
  TAppSettings s;  // 900, 900, 0, 0, 0
  TRefreshState r;
  ResetCountdowns(r, s);
  int watch = 0, bidding = 0, other = 0;
  for (int second = 1; second <= 2700; ++second) {
    StepCountdowns(r, s);
    if (r.WatchDue) {
      ++watch;
      EXPECT_EQ(second % 900, 0) << second;
    }
    if (r.BiddingDue) ++bidding;
    other += r.SellingDue + r.WatchDetailDue + r.BiddingDetailDue + r.WonDue + r.ClosedDue;
    r.ClearDue();
  }
  EXPECT_EQ(watch, 3);
  EXPECT_EQ(bidding, 3);
  EXPECT_EQ(other, 0);
}

TEST(RefreshSnapshot, CountsEveryMatchingEntryWithAnotherPrice) {
  TRefreshSnapshot snap;
  snap.Add("x100", 500);
  snap.Add("", 0);  // a hand-edited row without ID
  snap.Add("x200", 700);
  snap.Add("x200", 650);  // the same auction twice in the list
  snap.Add("123456789012345", 10);
  snap.Add("1234567890123456", 20);  // 16 bytes: noted cut, never matches

  struct Case {
    const char* id;
    std::int32_t price;
    int changes;
  };
  const Case cases[] = {
      {"x100", 500, 0},             // unchanged
      {"x100", 600, 1},             // risen
      {"x200", 700, 1},             // differs from the second entry only
      {"x200", 800, 2},             // differs from both
      {"x300", 1, 0},               // a new auction
      {"", 0, 0},                   // empty ID never matches
      {"x10", 1, 0},                // a prefix is not a match
      {"123456789012345", 11, 1},   // 15 bytes match in full
      {"1234567890123456", 21, 0},  // longer IDs never match
      {"123456789012345", 20, 1},   // nor does the cut entry stand for a 15-byte ID
  };
  for (const Case& c : cases)
    EXPECT_EQ(snap.PriceChanges(c.id, c.price), c.changes) << c.id << " " << c.price;
}

TEST(RefreshSnapshot, NotesAtMostAThousandRowsAndClears) {
  TRefreshSnapshot snap;
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(snap.Add("a" + std::to_string(i), i));
  EXPECT_FALSE(snap.Add("a1000", 1));
  EXPECT_EQ(snap.Size(), 1000u);
  EXPECT_EQ(snap.PriceChanges("a999", 0), 1);
  EXPECT_EQ(snap.PriceChanges("a1000", 0), 0);
  snap.Clear();
  EXPECT_EQ(snap.PriceChanges("a999", 0), 0);
}

TEST(RefreshPriceAlert, WatchListOnlyOpensOthersOpenAndMail) {
  struct Case {
    int list;
    bool price1, price2, mail;
    TPriceAlert alert;
  };
  const Case cases[] = {
      {0, true, false, true, {true, false}},  // the watch list never mails
      {0, false, true, true, {false, false}},  {1, false, true, true, {true, true}},
      {1, true, false, false, {false, false}}, {1, false, false, true, {false, true}},
  };
  for (const Case& c : cases) {
    const TPriceAlert a = PriceAlertFor(c.list, c.price1, c.price2, c.mail);
    EXPECT_EQ(a.Browser, c.alert.Browser) << c.list << c.price1 << c.price2 << c.mail;
    EXPECT_EQ(a.Mail, c.alert.Mail) << c.list << c.price1 << c.price2 << c.mail;
  }
}

// Runs a whole walk and notes (list, row) of every fetch.
std::vector<std::pair<int, int>> Walk(TRefreshState& r, int watchRows, int biddingRows) {
  std::vector<std::pair<int, int>> fetched;
  if (!BeginDetailWalk(r, watchRows, biddingRows)) return fetched;
  do {
    fetched.emplace_back(r.DetailWalkList, r.DetailWalkRow);
  } while (AdvanceDetailWalk(r, watchRows, biddingRows) && fetched.size() < 100);
  return fetched;
}

TRefreshState DetailsDue(bool watch, bool bidding) {
  TRefreshState r;
  r.WatchDetailDue = watch;
  r.BiddingDetailDue = bidding;
  return r;
}

TEST(RefreshDetailWalk, VisitsWatchThenBiddingAndClearsBothFlags) {
  TRefreshState r = DetailsDue(true, true);
  const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {1, 0}};
  EXPECT_EQ(Walk(r, 2, 1), expected);
  EXPECT_FALSE(r.WatchDetailDue);
  EXPECT_FALSE(r.BiddingDetailDue);
  EXPECT_EQ(r.DetailWalkList, -1);
  EXPECT_EQ(r.DetailWalkRow, 0);
}

TEST(RefreshDetailWalk, BiddingFirstThenAWatchFlagRaisedMeanwhile) {
  TRefreshState r = DetailsDue(false, true);
  ASSERT_TRUE(BeginDetailWalk(r, 1, 2));
  EXPECT_EQ(r.DetailWalkList, 1);
  r.WatchDetailDue = true;  // raised by the countdown during the walk
  ASSERT_TRUE(AdvanceDetailWalk(r, 1, 2));
  EXPECT_EQ(std::pair(r.DetailWalkList, r.DetailWalkRow), std::pair(1, 1));
  ASSERT_TRUE(AdvanceDetailWalk(r, 1, 2));
  EXPECT_EQ(std::pair(r.DetailWalkList, r.DetailWalkRow), std::pair(0, 0));
  EXPECT_FALSE(r.BiddingDetailDue);
  EXPECT_FALSE(AdvanceDetailWalk(r, 1, 2));
  EXPECT_FALSE(r.WatchDetailDue);
}

TEST(RefreshDetailWalk, EmptyListsClearOneFlagPerStart) {
  TRefreshState r = DetailsDue(true, true);
  EXPECT_FALSE(BeginDetailWalk(r, 0, 0));
  EXPECT_FALSE(r.WatchDetailDue);
  EXPECT_TRUE(r.BiddingDetailDue);  // left for the next tick
  EXPECT_FALSE(BeginDetailWalk(r, 0, 0));
  EXPECT_FALSE(r.BiddingDetailDue);
  EXPECT_EQ(r.DetailWalkList, -1);

  // Watch list with rows, bidding list empty: the walk ends after the watch
  // rows and leaves the bidding flag to the next start, which clears it.
  r = DetailsDue(true, true);
  EXPECT_EQ(Walk(r, 1, 0).size(), 1u);
  EXPECT_TRUE(r.BiddingDetailDue);
  EXPECT_FALSE(BeginDetailWalk(r, 1, 0));
  EXPECT_FALSE(r.BiddingDetailDue);
}

TEST(RefreshDetailWalk, SingleRowFetchAndShrunkListStop) {
  TRefreshState r = DetailsDue(true, false);
  EXPECT_FALSE(AdvanceDetailWalk(r, 5, 5));  // a single-row fetch
  EXPECT_TRUE(r.WatchDetailDue);

  ASSERT_TRUE(BeginDetailWalk(r, 3, 0));
  // The list lost rows while the page was fetched: the walk ends cleanly.
  EXPECT_FALSE(AdvanceDetailWalk(r, 1, 0));
  EXPECT_FALSE(r.WatchDetailDue);
  EXPECT_EQ(r.DetailWalkList, -1);
}

TEST(RefreshDetailCache, OnlyInAWalkAndOnlyBeforeTheEnd) {
  struct Case {
    int list;
    bool cacheUse;
    const char* clock;
    const char* end;
    bool cache;
  };
  const Case cases[] = {
      {0, true, "12/24 21:30:00", "12/24 21:31:00", true},
      {1, true, "12/24 21:31:00", "12/24 21:31:00", true},   // the end minute itself
      {0, true, "12/24 21:31:01", "12/24 21:31:00", false},  // ended
      {0, true, "12/24 21:30:00", "-", false},               // no end time yet
      {0, true, "12/24 21:30:00", "", false},
      {0, false, "12/24 21:30:00", "12/24 21:31:00", false},
      {-1, true, "12/24 21:30:00", "12/24 21:31:00", false},  // single-row fetch
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetailMayUseCache(c.list, c.cacheUse, c.clock, c.end), c.cache)
        << c.list << " " << c.clock << " " << c.end;
}

TEST(RefreshDetailFile, OnlyPlainIdsNameAFile) {
  for (const char* id : {"x100", "b123456789", "7", "ABCdef09"})
    EXPECT_TRUE(AuctionIdNamesFile(id)) << id;
  for (const char* id : {"", "../x", "a/b", "a b", "a.html", "x\x01", "\x82\xa0"})
    EXPECT_FALSE(AuctionIdNamesFile(id)) << id;
}

TEST(RefreshEndAlert, MatchesOnlyTheEqualFullText) {
  EXPECT_TRUE(EndAlertDue("12/24 21:45:00", "12/24 21:45:00"));
  EXPECT_FALSE(EndAlertDue("12/24 21:45:00", "12/24 21:45:01"));
  EXPECT_FALSE(EndAlertDue("12/24 21:45:00", "12/24 21:44:59"));
  EXPECT_FALSE(EndAlertDue("-", "-"));
  EXPECT_FALSE(EndAlertDue("12/24", "12/24"));  // five bytes are not an end time
  EXPECT_FALSE(EndAlertDue("", ""));
}

TEST(RefreshTray, BlinksOnlyWhileAMailIsSent) {
  bool phase = false;
  std::vector<std::string_view> shown;
  for (int i = 0; i < 4; ++i) shown.push_back(TrayIconName(TrayIconStep(false, phase)));
  for (int i = 0; i < 4; ++i) shown.push_back(TrayIconName(TrayIconStep(true, phase)));
  const std::vector<std::string_view> expected{"ICON1", "ICON1", "ICON1", "ICON1",
                                               "ICON3", "ICON4", "ICON3", "ICON4"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(TrayIconName(7), "ICON1");  // out of the table: the normal picture
}

}  // namespace
}  // namespace bw

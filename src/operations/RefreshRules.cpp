/*
 * The decisions of the refresh cycle and the tick as plain functions: they get rows, flags and
 * times passed in and touch no window, list or clock. The tick asks which seconds have passed,
 * steps the countdowns and starts the one piece of work chosen here. A snapshot noted before a
 * fetch is compared with the rows read after it, and the detail walk keeps its place in
 * TDetailWalk between calls.
 */
#include "operations/RefreshRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bw {

// Aims just past the next full second: at 250 ms the delay is 750 ms plus the margin.
int TickDelayMs(int msecOfSecond) {
  const int ms = std::clamp(msecOfSecond, 0, 999);
  return 1000 - ms + TickMarginMs;
}

// Last tick at 100 and now 103 gives 101, 102, 103; a second call within 103 gives nothing. On the
// first tick, or when the clock was set back, only the present second counts.
std::vector<std::int64_t> SecondsToTrigger(std::optional<std::int64_t> lastSecs,
                                           std::int64_t nowSecs) {
  std::vector<std::int64_t> seconds;
  if (!lastSecs || *lastSecs > nowSecs) {
    seconds.push_back(nowSecs);
    return seconds;
  }
  // Subtraction first would overflow for absurd inputs; compare instead.
  std::int64_t from = *lastSecs + 1;
  // After a long gap only the latest TriggerLookBack seconds remain, the present one included.
  if (nowSecs - from >= TriggerLookBack) from = nowSecs - TriggerLookBack + 1;
  for (std::int64_t s = from; s <= nowSecs; ++s) seconds.push_back(s);
  return seconds;
}

std::string FormatClockText(const TClockFields& t) {
  // Each field is shown in two digits; out-of-range input still fits the buffer.
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d:%02d", t.Month % 100,
                              t.Day % 100, t.Hour % 100, t.Minute % 100, t.Second % 100);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// True on the step that reaches zero: with 2 left and interval 60, the first call leaves 1, the
// second returns true and restarts at 60. Zero means off, and an interval of zero or less leaves
// it off after firing.
bool StepCountdown(std::int32_t& countdown, std::int32_t interval) {
  if (countdown <= 0) return false;
  if (--countdown > 0) return false;
  countdown = interval > 0 ? interval : 0;
  return true;
}

// The order is the priority; details wait until no list page is due.
TRefreshWork NextRefreshWork(const TRefreshDue& due) {
  if (due.Watch) return TRefreshWork::Watch;
  if (due.Bidding) return TRefreshWork::Bidding;
  if (due.Selling) return TRefreshWork::Selling;
  if (due.Won) return TRefreshWork::Won;
  if (due.Closed) return TRefreshWork::Closed;
  if (due.WatchDetail || due.BiddingDetail) return TRefreshWork::Details;
  return TRefreshWork::None;
}

bool TRefreshSnapshot::Add(std::string_view auctionId, std::int32_t price) {
  if (count >= Capacity) return false;
  TEntry& e = entries[count++];
  const std::size_t n = std::min(auctionId.size(), IdBytes);
  std::memcpy(e.id.data(), auctionId.data(), n);
  // The length is kept in one byte, so IdBytes must not exceed 255.
  e.idLength = static_cast<std::uint8_t>(n);
  // A cut ID must not stand for a different auction that shares its start.
  e.truncated = auctionId.size() > IdBytes;
  e.price = price;
  return true;
}

// Counts entries, not auctions: an ID noted twice at 500 and now at 600 gives 2.
int TRefreshSnapshot::PriceChanges(std::string_view auctionId, std::int32_t price) const {
  if (auctionId.empty() || auctionId.size() > IdBytes) return 0;
  int changes = 0;
  // Entries with an empty ID (a hand-edited row) are passed over, not taken as
  // the end: the rows noted after them are compared too.
  for (std::size_t i = 0; i < count; ++i) {
    const TEntry& e = entries[i];
    if (!e.truncated && e.idLength == auctionId.size() &&
        std::memcmp(e.id.data(), auctionId.data(), e.idLength) == 0 && e.price != price)
      ++changes;
  }
  return changes;
}

TPriceAlert PriceAlertFor(int listIndex, bool biddingPrice1, bool biddingPrice2,
                          bool bidUpdateMail) {
  if (listIndex == 0) return {biddingPrice1, false};
  return {biddingPrice2, bidUpdateMail};
}

namespace {
int RowsOf(int list, int watchRows, int biddingRows) {
  return list == 0 ? watchRows : list == 1 ? biddingRows : 0;
}
}  // namespace

// An empty list loses its due flag and the call returns false, even if the other list is due; that
// one gets its turn at the next call.
bool BeginDetailWalk(TDetailWalk& walk, TRefreshDue& due, int watchRows, int biddingRows) {
  walk = {};
  if (due.WatchDetail) {
    walk.List = 0;
    if (watchRows <= 0) due.WatchDetail = false;
  } else if (due.BiddingDetail) {
    walk.List = 1;
    if (biddingRows <= 0) due.BiddingDetail = false;
  }
  if (walk.List >= 0 && RowsOf(walk.List, watchRows, biddingRows) > 0) return true;
  walk.List = -1;
  return false;
}

// With 2 watch rows and bidding details due, row 0 goes to row 1, then to row 0 of list 1, and the
// watch flag is cleared.
bool AdvanceDetailWalk(TDetailWalk& walk, TRefreshDue& due, int watchRows, int biddingRows) {
  if (walk.List < 0) return false;
  ++walk.Row;
  if (walk.Row >= RowsOf(walk.List, watchRows, biddingRows)) {
    walk.Row = 0;
    if (walk.List == 0) {
      due.WatchDetail = false;
      walk.List = due.BiddingDetail ? 1 : -1;
    } else {
      due.BiddingDetail = false;
      walk.List = due.WatchDetail ? 0 : -1;
    }
  }
  // The list moved to may be empty. The walk then ends with that flag still set, and
  // BeginDetailWalk clears it.
  if (walk.List >= 0 && walk.Row < RowsOf(walk.List, watchRows, biddingRows)) return true;
  walk.List = -1;
  walk.Row = 0;
  return false;
}

bool DetailMayUseCache(int walkList, bool cacheUse, std::string_view clockText,
                       std::string_view endTime) {
  if (walkList < 0 || !cacheUse) return false;
  // Compared as text, so both need the same zero-padded layout. An equal time still allows the
  // cache.
  return !(clockText > endTime);
}

bool TakesPagePrice(std::int32_t listPrice, std::int32_t pagePrice) {
  return listPrice <= pagePrice;
}

bool EndAlertDue(std::string_view endTime, std::string_view alertText) {
  // The length test keeps two empty texts from matching.
  return endTime.size() > 5 && endTime == alertText;
}

// Alternates 1 and 0 when idle, 3 and 2 while mail is sent; only the second pair differs in icon
// name.
int TrayIconStep(bool mailSending, bool& blinkPhase) {
  int index = mailSending ? 2 : 0;
  if (blinkPhase) {
    blinkPhase = false;
    ++index;
  } else {
    blinkPhase = true;
  }
  return index;
}

std::string_view TrayIconName(int index) {
  static constexpr std::array<std::string_view, 4> names{"ICON1", "ICON1", "ICON3", "ICON4"};
  return index >= 0 && index < 4 ? names[static_cast<std::size_t>(index)] : names[0];
}

}  // namespace bw

/*
 * Turns clock readings, due flags, row counts and prices handed in by the caller into decisions;
 * it reads no clock and starts no transfer. Countdowns raise flags in TRefreshState, and
 * NextRefreshWork ranks those flags without lowering them. The detail walk lowers its own two
 * flags as it finishes each list. Its key-based overloads store the row keys in the state, then
 * let the count-based overloads move the position.
 */
#include "engine/refresh/RefreshRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace bw {

// The result runs from 1000 at the start of a second down to 1 at 999, so a timer armed with it
// never gets a zero delay.
int TickDelayMs(int msecOfSecond) {
  const int ms = std::clamp(msecOfSecond, 0, 999);
  return 1000 - ms + TickMarginMs;
}

int TickAimMs(int usecOfSecond) {
  const int rest = 1000000 - std::clamp(usecOfSecond, 0, 999999);
  // At 250000 the rest is 750000, giving 748 ms. Within the last 2000 microseconds the difference
  // is negative, and the clamp arms the timer at once.
  return std::max(0, (rest - TickLeadUs) / 1000);
}

int TickWaitUs(int usecOfSecond) {
  const int rest = 1000000 - std::clamp(usecOfSecond, 0, 999999);
  // A wake at 997000 waits 3000; a wake at 0 has a whole second left, beyond the limit, and waits
  // nothing.
  return rest <= TickWaitLimitUs ? rest : 0;
}

std::vector<std::int64_t> SecondsToTrigger(std::optional<std::int64_t> lastSecs,
                                           std::int64_t nowSecs) {
  std::vector<std::int64_t> seconds;
  if (!lastSecs || *lastSecs > nowSecs) {
    seconds.push_back(nowSecs);
    return seconds;
  }
  // Subtraction first would overflow for absurd inputs; compare instead.
  std::int64_t from = *lastSecs + 1;
  // With last 100 and now 200, from moves from 101 to 141, leaving the 60 seconds 141 to 200. When
  // last equals now, from lies past now and the loop adds nothing.
  if (nowSecs - from >= TriggerLookBack) from = nowSecs - TriggerLookBack + 1;
  for (std::int64_t s = from; s <= nowSecs; ++s) seconds.push_back(s);
  return seconds;
}

// Meant to be called until it returns nothing: with last 100 and now 103, the calls give 101, 102,
// 103, then nullopt.
std::optional<std::int64_t> TTriggerSeconds::Next(std::int64_t nowSecs) {
  if (!last || *last > nowSecs) {
    last = nowSecs;
    return nowSecs;
  }
  if (*last >= nowSecs) return std::nullopt;
  // Compared before subtracting, as in SecondsToTrigger.
  std::int64_t next = *last + 1;
  if (nowSecs - next >= TriggerLookBack) next = nowSecs - TriggerLookBack + 1;
  last = next;
  return next;
}

std::string FormatClockText(const TClockFields& t) {
  // Each field is shown in two digits; out-of-range input still fits the buffer.
  char text[64];
  // The zero-padded fixed width lets DetailMayUseCache order two clock texts by plain string
  // comparison.
  const int n = std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d:%02d", t.Month % 100,
                              t.Day % 100, t.Hour % 100, t.Minute % 100, t.Second % 100);
  return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

bool StepCountdown(std::int32_t& countdown, std::int32_t interval) {
  if (countdown <= 0) return false;
  // The restart happens in the step that reaches zero, so an interval of 5 fires on every fifth
  // call.
  if (--countdown > 0) return false;
  countdown = interval > 0 ? interval : 0;
  return true;
}

// Both detail flags lead to the same work; BeginDetailWalk chooses between their lists.
TRefreshWork NextRefreshWork(const TRefreshState& r) {
  if (r.WatchDue) return TRefreshWork::Watch;
  if (r.BiddingDue) return TRefreshWork::Bidding;
  if (r.SellingDue) return TRefreshWork::Selling;
  if (r.WonDue) return TRefreshWork::Won;
  if (r.ClosedDue) return TRefreshWork::Closed;
  if (r.WatchDetailDue || r.BiddingDetailDue) return TRefreshWork::Details;
  return TRefreshWork::None;
}

// A countdown that runs out while its flag is still up leaves it up, so missed refreshes merge
// into one.
void StepCountdowns(TRefreshState& r, const TAppSettings& s) {
  if (StepCountdown(r.WatchCountdown, s.WatchInitTime)) r.WatchDue = true;
  if (StepCountdown(r.BiddingCountdown, s.BiddingInitTime)) r.BiddingDue = true;
  if (StepCountdown(r.SellingCountdown, s.SellingInitTime)) r.SellingDue = true;
  if (StepCountdown(r.WatchDetailCountdown, s.WatchDetailInitTime)) r.WatchDetailDue = true;
  if (StepCountdown(r.BiddingDetailCountdown, s.BiddingDetailInitTime)) r.BiddingDetailDue = true;
}

void ResetCountdowns(TRefreshState& r, const TAppSettings& s) {
  const auto start = [](std::int32_t interval) { return interval > 0 ? interval : 0; };
  r.WatchCountdown = start(s.WatchInitTime);
  r.BiddingCountdown = start(s.BiddingInitTime);
  r.SellingCountdown = start(s.SellingInitTime);
  r.WatchDetailCountdown = start(s.WatchDetailInitTime);
  r.BiddingDetailCountdown = start(s.BiddingDetailInitTime);
}

bool TRefreshSnapshot::Add(std::string_view auctionId, std::int32_t price) {
  if (count >= Capacity) return false;
  // Rows with an empty or overlong ID also use up capacity, though no price is stored for them.
  ++count;
  // A cut ID must not stand for a different auction that shares its start.
  if (!auctionId.empty() && auctionId.size() <= IdBytes)
    prices[std::string(auctionId)].push_back(price);
  return true;
}

int TRefreshSnapshot::PriceChanges(std::string_view auctionId, std::int32_t price) const {
  if (auctionId.empty() || auctionId.size() > IdBytes) return 0;
  const auto noted = prices.find(std::string(auctionId));
  if (noted == prices.end()) return 0;
  // An ID noted more than once counts per entry: noted at 100, 100 and 120, a price of 120 now
  // gives 2.
  return static_cast<int>(std::count_if(noted->second.begin(), noted->second.end(),
                                        [price](std::int32_t p) { return p != price; }));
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

bool BeginDetailWalk(TRefreshState& r, int watchRows, int biddingRows) {
  r.DetailWalkList = -1;
  r.DetailWalkRow = 0;
  if (r.WatchDetailDue) {
    r.DetailWalkList = 0;
    // With both flags up and no watch rows, this call returns false but leaves BiddingDetailDue
    // raised, so the next start picks the bidding list.
    if (watchRows <= 0) r.WatchDetailDue = false;
  } else if (r.BiddingDetailDue) {
    r.DetailWalkList = 1;
    if (biddingRows <= 0) r.BiddingDetailDue = false;
  }
  if (r.DetailWalkList >= 0 && RowsOf(r.DetailWalkList, watchRows, biddingRows) > 0) return true;
  r.DetailWalkList = -1;
  return false;
}

bool AdvanceDetailWalk(TRefreshState& r, int watchRows, int biddingRows) {
  if (r.DetailWalkList < 0) return false;
  ++r.DetailWalkRow;
  if (r.DetailWalkRow >= RowsOf(r.DetailWalkList, watchRows, biddingRows)) {
    r.DetailWalkRow = 0;
    // The finished list's flag drops before the other's is looked at. With two watch rows and one
    // bidding row, both due, the walk goes watch 0, watch 1, bidding 0, then ends.
    if (r.DetailWalkList == 0) {
      r.WatchDetailDue = false;
      r.DetailWalkList = r.BiddingDetailDue ? 1 : -1;
    } else {
      r.BiddingDetailDue = false;
      r.DetailWalkList = r.WatchDetailDue ? 0 : -1;
    }
  }
  // Also catches a switch to a list without rows: the walk ends with that list's flag still up,
  // and the next BeginDetailWalk clears it.
  if (r.DetailWalkList >= 0 && r.DetailWalkRow < RowsOf(r.DetailWalkList, watchRows, biddingRows))
    return true;
  r.DetailWalkList = -1;
  r.DetailWalkRow = 0;
  return false;
}

namespace {
int WalkRows(const TRefreshState& r, int list) {
  return static_cast<int>(r.DetailWalkKeys[static_cast<std::size_t>(list)].size());
}
}  // namespace

bool BeginDetailWalk(TRefreshState& r, std::vector<std::uint64_t> watchKeys,
                     std::vector<std::uint64_t> biddingKeys) {
  r.DetailWalkKeys = {std::move(watchKeys), std::move(biddingKeys)};
  // The counts come from the stored keys, so the keys must be in place before this call.
  if (BeginDetailWalk(r, WalkRows(r, 0), WalkRows(r, 1))) return true;
  EndDetailWalk(r);
  return false;
}

bool AdvanceDetailWalk(TRefreshState& r) {
  if (r.DetailWalkList < 0) return false;
  if (AdvanceDetailWalk(r, WalkRows(r, 0), WalkRows(r, 1))) return true;
  EndDetailWalk(r);
  return false;
}

std::uint64_t DetailWalkKey(const TRefreshState& r) {
  if (r.DetailWalkList < 0 || r.DetailWalkList > 1) return 0;
  const auto& keys = r.DetailWalkKeys[static_cast<std::size_t>(r.DetailWalkList)];
  const auto at = static_cast<std::size_t>(r.DetailWalkRow);
  return at < keys.size() ? keys[at] : 0;
}

void EndDetailWalk(TRefreshState& r) {
  r.DetailWalkList = -1;
  r.DetailWalkRow = 0;
  r.DetailWalkKeys = {};
}

bool DetailMayUseCache(int walkList, bool cacheUse, std::string_view clockText,
                       std::string_view endTime) {
  if (walkList < 0 || !cacheUse) return false;
  // Equal texts still allow the saved copy.
  return !(clockText > endTime);
}

bool TakesPagePrice(std::int32_t listPrice, std::int32_t pagePrice) {
  return listPrice <= pagePrice;
}

bool EndAlertDue(std::string_view endTime, std::string_view alertText) {
  // The length test keeps two equal placeholders such as "-" from matching each other.
  return endTime.size() > 5 && endTime == alertText;
}

int TrayIconStep(bool mailSending, bool& blinkPhase) {
  int index = mailSending ? 2 : 0;
  // The first tick with the phase down gives the even index, the next the odd one: 2, 3, 2, 3
  // while mail is sending.
  if (blinkPhase) {
    blinkPhase = false;
    ++index;
  } else {
    blinkPhase = true;
  }
  return index;
}

TTrayPicture TrayPictureOf(int index) {
  using P = TTrayPicture;
  // Ordered by TrayIconStep's index. Both idle phases share ICON1, so the picture alternates only
  // while mail is sending.
  static constexpr std::array<P, 4> pictures{P::ICON1, P::ICON1, P::ICON3, P::ICON4};
  return index >= 0 && index < 4 ? pictures[static_cast<std::size_t>(index)] : P::ICON1;
}

std::string_view TrayIconName(int index) {
  switch (TrayPictureOf(index)) {
    case TTrayPicture::ICON3: return "ICON3";
    case TTrayPicture::ICON4: return "ICON4";
    case TTrayPicture::ICON1: break;
  }
  return "ICON1";
}

}  // namespace bw

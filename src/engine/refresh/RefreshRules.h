#pragma once
// The arithmetic of the refresh cycle and the one-second tick, kept free of Qt
// so that it can be checked case by case. The refresh cycle and the tick
// apply these rules to the lists and the slots.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/refresh/RefreshState.h"
#include "engine/run/TrayPicture.h"
#include "ground/AppSettings.h"

namespace bw {

// ---- the tick ----

// Milliseconds from a moment `msecOfSecond` (0..999) into a wall-clock second
// until the next one, for a clock on show (the options dialog's): its text
// turns just past the second however late the previous turn ran. The
// moment's own fraction of a millisecond, and the timer's rounding up, put
// it just past; one that still lands a hair early shows its old second again
// and is re-armed at once.
inline constexpr int TickMarginMs = 0;
int TickDelayMs(int msecOfSecond);

// The window's tick is more exact than that. A timer counts whole
// milliseconds and wakes up to one more late, which put the tick one to two
// milliseconds past its second: time a due bid then waits. So Timer1 is
// aimed TickLeadUs before the second, and the tick waits out the rest to the
// microsecond before its work.
inline constexpr int TickLeadUs = 2000;
// A wake-up this close before a second is one of those early aims; farther,
// it is a clock that went back or did not move (a test's), and the tick runs
// as it is.
inline constexpr int TickWaitLimitUs = TickLeadUs + 2000;
// Milliseconds to arm Timer1 at a moment `usecOfSecond` (0..999999) into a
// wall-clock second.
int TickAimMs(int usecOfSecond);
// Microseconds a tick woken at `usecOfSecond` waits before its work: the
// rest of the second after an early aim, else none.
int TickWaitUs(int usecOfSecond);

// The seconds (since 1970) the reservation trigger looks at in a tick at
// `nowSecs` when the previous tick saw `lastSecs`: every second after it up to
// now, at most the last TriggerLookBack of them, so a late tick or a forward
// clock step loses none. The first tick, and a tick after a backward step,
// look at `now` alone; a second tick within the same second looks at nothing.
inline constexpr int TriggerLookBack = 60;
std::vector<std::int64_t> SecondsToTrigger(std::optional<std::int64_t> lastSecs,
                                           std::int64_t nowSecs);

// The reservation trigger's own memory: the last second it handed on. Each
// call gives the next second to hand on in a tick at `nowSecs` and notes it
// as handed on before the caller acts, so a tick nested in the hand-on (or in
// anything after it) neither repeats a second nor skips one. The seconds are
// those of SecondsToTrigger: every one since the last, at most
// TriggerLookBack; after a backward step the current one alone.
class TTriggerSeconds {
public:
  std::optional<std::int64_t> Next(std::int64_t nowSecs);
  // The first hand-on goes from `firstSecs` on instead of the current second
  // alone (within TriggerLookBack).
  void StartAt(std::int64_t firstSecs) { last = firstSecs - 1; }
  std::optional<std::int64_t> LastHandedOn() const { return last; }

private:
  std::optional<std::int64_t> last;
};

// The clock text "mm/dd hh:nn:ss". Timer, item-page end times, reservation
// times and the end alert all use it and compare it byte for byte.
struct TClockFields {
  int Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};
std::string FormatClockText(const TClockFields& t);

// ---- countdowns and the refresh queue ----

// One second of a refresh countdown. A countdown at 0 (or below: a negative
// interval in a hand-edited settings file) is switched off and stays so.
// Returns true when it ran out this second; it then restarts at `interval`,
// or stays off when that is not positive.
bool StepCountdown(std::int32_t& countdown, std::int32_t interval);

// What a tick starts, in the fixed order of the queue; one per tick.
enum class TRefreshWork { None, Watch, Bidding, Selling, Won, Closed, Details };
TRefreshWork NextRefreshWork(const TRefreshState& state);

// The tick's countdown step: every countdown one second on, in table order, each
// raising its flag when it runs out and restarting at its interval.
void StepCountdowns(TRefreshState& state, const TAppSettings& settings);
// The countdowns at their intervals, as at start-up and after the options
// dialog stored new ones.
void ResetCountdowns(TRefreshState& state, const TAppSettings& settings);

// ---- price changes ----

// What a price change of a row calls for: the watch list opens the page when
// BiddingPrice1 is set; every other list opens it on BiddingPrice2 and mails on
// BidUpdateMail.
struct TPriceAlert {
  bool Browser = false;
  bool Mail = false;
};
TPriceAlert PriceAlertFor(int listIndex, bool biddingPrice1, bool biddingPrice2,
                          bool bidUpdateMail);

// The message of the price-change mail, percent-encoded EUC-JP as the
// service's form expects it.
inline constexpr std::string_view PriceChangeMailMessage =
    "%C6%FE%BB%A5%B3%DB%A4%AC%B9%B9%BF%B7%A4%B5%A4%EC%A4%DE%A4%B7%A4%BF";

// ---- the item-detail walk ----

// The start of a walk: picks the watch list when its flag is up, else the
// bidding list, and clears the flag of a picked list that has no rows.
// Returns true when the first row of DetailWalkList is to be fetched.
bool BeginDetailWalk(TRefreshState& state, int watchRows, int biddingRows);

// The step after an item page was read: the next row, or the other list when
// its flag is up, clearing the flag of the list just finished. Returns true
// when row DetailWalkRow of DetailWalkList is to be fetched next; a
// single-row fetch (list -1) has no next row and touches no flag.
bool AdvanceDetailWalk(TRefreshState& state, int watchRows, int biddingRows);

// The walk as the refresh cycle runs it: over the keys of the rows of both
// lists as they stand at its start (rows added later wait for the next walk).
// The step ends the walk, keys dropped, after the last of them.
bool BeginDetailWalk(TRefreshState& state, std::vector<std::uint64_t> watchKeys,
                     std::vector<std::uint64_t> biddingKeys);
bool AdvanceDetailWalk(TRefreshState& state);
// The key of the walk's current row; 0 (no row's key) when no walk runs.
std::uint64_t DetailWalkKey(const TRefreshState& state);
// The walk ended (stop, start-up): no position, no keys.
void EndDetailWalk(TRefreshState& state);

// Whether an item page may come from the saved copy: only inside a walk with
// CacheUse on, and only while the auction has not ended (the clock text is
// not past the row's end time, byte by byte; a row without one has ended).
bool DetailMayUseCache(int walkList, bool cacheUse, std::string_view clockText,
                       std::string_view endTime);

// Whether a list row takes the price (and bidder) read from its item page:
// when the list's price is at most the page's, compared as amounts.
bool TakesPagePrice(std::int32_t listPrice, std::int32_t pagePrice);

// ---- the end-of-auction alert and the tray ----

// A row alerts in the one tick whose alert text (now + BiddingCount minutes,
// in clock form) equals its end time; "-" and other short texts never do.
bool EndAlertDue(std::string_view endTime, std::string_view alertText);

// Tray picture of the tick: MailSending x 2 + the blink bit, which flips each
// tick. Names of the icon resources by that index.
int TrayIconStep(bool mailSending, bool& blinkPhase);
TTrayPicture TrayPictureOf(int index);
std::string_view TrayIconName(int index);

}  // namespace bw

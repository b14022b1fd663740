#pragma once
// The quiet window before a scheduled bid, free of Qt. From kQuietLeadMs
// before a waiting reservation's second until its place-bid request has
// gone, no list page, detail-walk step, rating or search page is started or
// read: nothing the main thread could be busy with stands between the second
// and the bid. Times are local civil milliseconds (ReservationRules' civil
// seconds x 1000 + the millisecond).
#include <cstddef>
#include <cstdint>

#include "engine/bidding/DesktopRules.h"

namespace bw {

inline constexpr std::int64_t kQuietLeadMs = 3000;

// Where the bids stand, as the bidding queue tells it.
struct TBidRoad {
  bool ReservationInFlight = false;  // the bid in flight was fired by a reservation
  // Its place-bid request has gone: its answer (or its failure) is back,
  // the one sign of it the program has.
  bool PlaceBidGone = false;
  std::size_t ReservationsWaiting = 0;  // reservation bids queued behind it
  // Two stages: each preview goes this many seconds ahead of its second, and
  // the window opens before it as before the bid; until its answer is back
  // (EarlyPreviewInFlight) it stays open.
  std::int64_t PreviewLeadS = 0;
  bool EarlyPreviewInFlight = false;
};

// Whether the window is open at `nowCivilMs`: a row of `reservations`
// waits for a second at most kQuietLeadMs ahead (or for the current one,
// which the tick is about to fire), or a reservation's bid has not sent its
// place-bid yet; with two stages also before and during each early preview.
// A look-up in the index, however long the list.
bool QuietWindowOpen(const TKeepAwakeIndex& reservations, std::int64_t nowCivilMs,
                     const TBidRoad& bids);

}  // namespace bw

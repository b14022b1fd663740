#include "engine/bidding/QuietRules.h"

namespace bw {

bool QuietWindowOpen(const TKeepAwakeIndex& reservations, std::int64_t nowCivilMs,
                     const TBidRoad& bids) {
  if (bids.ReservationsWaiting > 0 || (bids.ReservationInFlight && !bids.PlaceBidGone)) return true;
  const std::int64_t nowSecond = nowCivilMs / 1000 - (nowCivilMs % 1000 < 0);
  const std::optional<std::int64_t> next = reservations.NextWaiting(nowSecond);
  if (next && *next * 1000 - nowCivilMs <= kQuietLeadMs) return true;
  if (bids.PreviewLeadS <= 0) return false;
  if (bids.EarlyPreviewInFlight) return true;
  // The next second whose preview is still to go, at the earliest now.
  const std::optional<std::int64_t> ahead = reservations.NextWaiting(nowSecond + bids.PreviewLeadS);
  return ahead && (*ahead - bids.PreviewLeadS) * 1000 - nowCivilMs <= kQuietLeadMs;
}

}  // namespace bw

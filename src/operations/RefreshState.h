#pragma once
// Run-time state of the refresh cycle that start-up seeds from the settings:
// which lists are due for a fetch and the seconds left until each interval
// refresh. Never stored.
#include <cstdint>

namespace bw {

struct TRefreshState {
  bool WatchDue = false;
  bool BiddingDue = false;
  bool SellingDue = false;
  bool WonDue = false;
  bool ClosedDue = false;
  bool WatchDetailDue = false;
  bool BiddingDetailDue = false;
  std::int32_t WatchCountdown = 0;
  std::int32_t BiddingCountdown = 0;
  std::int32_t SellingCountdown = 0;
  std::int32_t WatchDetailCountdown = 0;
  std::int32_t BiddingDetailCountdown = 0;
};

}  // namespace bw

#pragma once
// Run-time state of the refresh cycle, held by TRefreshCycle: which lists are
// due for a fetch, the seconds left until each interval refresh, the running
// chain or detail walk. Never stored.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bw {

// The watch or bidding list as it was before its refresh: at most 1000
// auctions, each noted by the first 15 bytes of its ID and its price value.
class TRefreshSnapshot {
public:
  static constexpr std::size_t Capacity = 1000;
  static constexpr std::size_t IdBytes = 15;

  void Clear() {
    count = 0;
    prices.clear();
  }
  // Notes the next row; rows beyond Capacity are not noted (returns false).
  bool Add(std::string_view auctionId, std::int32_t price);
  std::size_t Size() const { return count; }

  // How many noted entries carry exactly this auction ID with another price.
  // Every matching entry counts, so a duplicated row alerts once per entry.
  // An empty ID, or one longer than IdBytes, never matches.
  int PriceChanges(std::string_view auctionId, std::int32_t price) const;

private:
  std::size_t count = 0;
  // The noted prices by ID, in list order: the refreshed list is looked up
  // row by row, never scanned against the whole snapshot. An entry with an
  // empty or cut ID can match nothing and is only counted.
  std::unordered_map<std::string, std::vector<std::int32_t>> prices;
};

struct TRefreshState {
  // Refresh-due flags: raised by countdowns and commands, served one per tick.
  bool WatchDue = false;
  bool BiddingDue = false;
  bool SellingDue = false;
  bool WonDue = false;
  bool ClosedDue = false;
  bool WatchDetailDue = false;
  bool BiddingDetailDue = false;
  // Seconds to the next interval refresh; 0 = switched off.
  std::int32_t WatchCountdown = 0;
  std::int32_t BiddingCountdown = 0;
  std::int32_t SellingCountdown = 0;
  std::int32_t WatchDetailCountdown = 0;
  std::int32_t BiddingDetailCountdown = 0;

  // A list page chain or a detail walk is in flight: no tick starts another.
  bool ListTransferActive = false;
  // Per list chain (watch, bidding, selling, won, closed): the page in flight
  // is a next page, to be added to the rows read before. Kept here rather
  // than in the window's append flag, which any command entering the busy
  // state clears meanwhile.
  std::array<bool, 5> NextPageInFlight{};
  // Which refresh owns ListTransferActive: each one the tick or a command
  // starts takes a new number, and its transfers carry it. A completion of an
  // older one (stopped, but its transfer still ran) reads what arrived and
  // leaves the newer refresh's state alone. 0 while no such completion runs.
  std::uint64_t ChainSerial = 1;
  std::uint64_t CompletionSerial = 0;
  bool Superseded() const { return CompletionSerial != 0 && CompletionSerial != ChainSerial; }
  // The watch-list fetch concerns the closed watch list (ListView8).
  bool WatchClosedView = false;

  // The running detail walk: list 0 watch, 1 bidding, -1 a single-row fetch
  // or none; the position in flight among the keys of that list's rows as
  // they stood when the walk started. Rows move when a heading is clicked and
  // may be deleted meanwhile: the walk follows the keys, not the positions.
  int DetailWalkList = -1;
  int DetailWalkRow = 0;
  std::array<std::vector<std::uint64_t>, 2> DetailWalkKeys;
  // The row whose item page is in flight, found again by list and key (rows
  // move when sorted and may be deleted meanwhile); list -1 = none.
  int DetailRowList = -1;
  std::uint64_t DetailRowKey = 0;
  std::string DetailAuctionID;  // names the page file in the data folder
  bool DetailInFlight = false;

  TRefreshSnapshot RefreshSnapshot;

  bool AnyDue() const {
    return WatchDue || BiddingDue || SellingDue || WonDue || ClosedDue || WatchDetailDue ||
           BiddingDetailDue;
  }
  void ClearDue() {
    WatchDue = BiddingDue = SellingDue = WonDue = ClosedDue = WatchDetailDue = BiddingDetailDue =
        false;
  }
};

}  // namespace bw

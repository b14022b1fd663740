#pragma once
// The rules of placing a bid, free of Qt: what one bid carries between its
// two requests, the order in which bids wait for the one in flight, and the
// requests built from them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bidding/BidRecordRules.h"

namespace bw {

// The session's bid fields hold at most this many bytes of text.
inline constexpr std::size_t kBidFieldLimit = 63;
// The place-bid address is built into a 16 384-byte buffer with its NUL.
inline constexpr std::size_t PlaceBidUrlMax = 16383;

// One bid, from the dialog or the trigger to its result.
struct TBidOrder {
  std::string AuctionId;  // BidItemID
  std::string Amount;     // BidAmount
  int Quantity = 1;
  // The reservation row whose result this is; 0 for a bid made now, which
  // records nothing.
  std::uint64_t RowKey = 0;
  // Fired by a reservation: kept when the row is forgotten, as its bid still
  // goes and the quiet window waits for it.
  bool Scheduled = false;
  // Where its record's times count from: set when it is fired or made.
  TBidStart Start = {};
};

// An order with its texts cut as the session fields cut them.
TBidOrder MakeBidOrder(std::string_view auctionId, std::string_view amount, int quantity,
                       std::uint64_t rowKey);

// A quantity typed or stored as text: a whole number, else 1.
int QuantityOf(std::string_view text);

// One bid in flight; the others wait in the order they came.
class TBidQueue final {
public:
  // True when nothing was in flight: `order` is now in flight and is to be
  // started. Otherwise it waits its turn.
  bool Offer(TBidOrder order);
  // The bid in flight has ended. The next waiting one is now in flight and
  // returned, to be started; nullopt when none waits.
  std::optional<TBidOrder> Finish();
  const TBidOrder* InFlight() const { return inFlight ? &*inFlight : nullptr; }
  std::size_t WaitingCount() const { return waiting.size(); }
  // Of those, the bids reservations fired.
  std::size_t ScheduledWaiting() const { return scheduledWaiting; }
  // A reservation row that was deleted or armed again: its waiting bids are
  // dropped, and the one in flight no longer records into it.
  void Forget(std::uint64_t rowKey);

private:
  std::optional<TBidOrder> inFlight;
  std::deque<TBidOrder> waiting;
  std::size_t scheduledWaiting = 0;
};

// The place-bid request of `order` with the preview's token; nullopt when
// the address would pass PlaceBidUrlMax (nothing may be sent then).
std::optional<std::string> PlaceBidRequest(const TBidOrder& order, std::string_view loginId,
                                           std::string_view token);

}  // namespace bw

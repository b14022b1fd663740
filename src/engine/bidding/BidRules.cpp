/*
 * Makes bid orders, passes them through a queue with one order in flight at a time, and builds the
 * request address for an order. Offer fills the free slot or queues, and Finish must follow each
 * order in flight, or those waiting never move up.
 */
#include "engine/bidding/BidRules.h"

#include <utility>

#include "engine/transfer/Endpoints.h"
#include "ground/SettingsFile.h"

namespace bw {

TBidOrder MakeBidOrder(std::string_view auctionId, std::string_view amount, int quantity,
                       std::uint64_t rowKey) {
  return {std::string(CutText(auctionId, kBidFieldLimit)),
          std::string(CutText(amount, kBidFieldLimit)), quantity, rowKey, rowKey != 0};
}

int QuantityOf(std::string_view text) { return ParseIniInteger(text).value_or(1); }

bool TBidQueue::Offer(TBidOrder order) {
  if (!inFlight) {
    inFlight = std::move(order);
    return true;
  }
  scheduledWaiting += order.Scheduled;
  waiting.push_back(std::move(order));
  return false;
}

std::optional<TBidOrder> TBidQueue::Finish() {
  // With A in flight and B, C waiting, this returns B, now in flight, and leaves C.
  inFlight.reset();
  if (waiting.empty()) return std::nullopt;
  inFlight = std::move(waiting.front());
  waiting.pop_front();
  scheduledWaiting -= inFlight->Scheduled;
  return inFlight;
}

void TBidQueue::Forget(std::uint64_t rowKey) {
  // Zero marks an order without a row; matching on it would drop every such order waiting.
  if (rowKey == 0) return;
  std::erase_if(waiting, [&](const TBidOrder& o) {
    if (o.RowKey != rowKey) return false;
    scheduledWaiting -= o.Scheduled;
    return true;
  });
  // The order in flight is not withdrawn; it only loses its link to the row.
  if (inFlight && inFlight->RowKey == rowKey) inFlight->RowKey = 0;
}

std::optional<std::string> PlaceBidRequest(const TBidOrder& order, std::string_view loginId,
                                           std::string_view token) {
  std::string url = PlaceBidUrl(order.AuctionId, loginId, order.Amount, token);
  if (url.size() > PlaceBidUrlMax) return std::nullopt;
  return url;
}

}  // namespace bw

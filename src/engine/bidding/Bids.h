#pragma once
// Placing a bid: the bid-now command, the wait for an item page before the
// dialog, and the two requests of every bid (preview, then place-bid with
// the preview's token) in BidThread. One bid is in flight; a bid made or
// fired meanwhile waits its turn, in order.
#include <cstdint>
#include <functional>

#include <QEventLoop>

#include "engine/OperationHost.h"
#include "engine/bidding/BidRules.h"
#include "engine/bidding/QuietRules.h"

namespace bw {

class TRefreshCycle;

class TBidding final {
public:
  TBidding(TOperationHost& host, TRefreshCycle& refresh);
  TBidding(const TBidding&) = delete;
  TBidding& operator=(const TBidding&) = delete;

  // Where a reservation's result goes (its row, found by key, and the mail).
  std::function<void(std::uint64_t rowKey, bool success)> RecordResult;
  // Told when a reservation's bid may no longer hold the quiet window (its
  // place-bid has gone, or its attempt ended), for the held work to go on.
  std::function<void()> QuietMayEnd;
  // Where the bids stand, for the quiet window.
  TBidRoad Road() const;

  void BidNowClick();
  // Brings the item details of a row up to date: fetches its item page
  // (after the list transfer in ListThread, ahead of that chain's next one)
  // and lets events run until it was read or stop ended the wait. The row
  // is named by list and key; returns its position afterwards, -1 when gone.
  int FetchDetailsAndWait(int list, std::uint64_t rowKey);
  // A bid: starts at once when none is in flight, else after those before it.
  void PlaceBid(TBidOrder order);
  // A reservation row deleted or armed again (see TBidQueue::Forget).
  void Forget(std::uint64_t rowKey) { queue.Forget(rowKey); }
  const TBidQueue& Queue() const { return queue; }

private:
  void StartBidPreview(const TBidOrder& order);
  void BidPreviewDone(const TTransferOutcome& outcome);
  void PlaceBidDone(const TTransferOutcome& outcome);
  // The bid in flight has ended; the next waiting one starts.
  void EndAttempt();

  TOperationHost& host;
  TRefreshCycle& refresh;
  TBidQueue queue;
  bool detailsInFlight = false;
  bool placeBidGone = false;       // of the bid in flight
  QEventLoop* waitLoop = nullptr;  // FetchDetailsAndWait's, while it waits
  TItemDetail fetchedDetail;       // what its page held
};

}  // namespace bw

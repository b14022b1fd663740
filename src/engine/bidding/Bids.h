#pragma once
// Placing a bid: the bid-now command, the wait for an item page before the
// dialog, and the two requests of every bid (preview, then place-bid with
// the preview's token) in BidThread. One bid is in flight; a bid made or
// fired meanwhile waits its turn, in order.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QEventLoop>

#include "engine/bidding/BidRecord.h"
#include "engine/bidding/BidRules.h"
#include "engine/bidding/Groups.h"
#include "engine/bidding/QuietRules.h"
#include "engine/bidding/TwoStage.h"
#include "engine/readers/ItemPage.h"
#include "engine/run/BidForms.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class THttpThread;

class TBidShot;
class TBrowserPages;
class TDesktopNotices;
class TRefreshCycle;

// The reservations as a bid sees them: the place-bid answer of a row's bid.
class TReservationResults {
public:
  virtual void RecordResult(std::uint64_t rowKey, bool success) = 0;

protected:
  ~TReservationResults() = default;
};

class TBidding final {
public:
  TBidding(const TServices& s, TRefreshCycle& refresh, TBrowserPages& browser,
           TDesktopNotices& notices);
  TBidding(const TBidding&) = delete;
  TBidding& operator=(const TBidding&) = delete;

  // Where a reservation's result goes: its row, found by key, and the mail.
  // Wired once at start.
  void ReportResultsTo(TReservationResults& results) { reservationResults = &results; }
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
  // A reservation row deleted or armed again (see TBidQueue::Forget); its
  // early preview's token is dropped too.
  void Forget(std::uint64_t rowKey) {
    queue.Forget(rowKey);
    early.Forget(rowKey);
  }
  // The trigger has looked at the second `clockText` and fired its bids:
  // the early previews due then go, and the reads groups need.
  void SecondLookedAt(std::string_view clockText) {
    early.StartDue(clockText);
    groups.ReadAhead();
  }
  TGroups& Groups() { return groups; }
  // A reservation's bid on its own timer: when no bid is in flight or
  // waiting, `order` goes in flight now, its preview built and its worker
  // waiting on `shot`; false otherwise. A bid made now meanwhile disarms a
  // shot still more than the quiet window away and goes first.
  // With two stages it waits for the row's early preview (`secondsLeft`
  // to the second tells whether one is still to go).
  bool ArmBid(TBidOrder order, std::shared_ptr<TBidShot> shot, std::int64_t secondsLeft);
  // Told when the last bid has ended and none waits: the next reservation
  // may be armed now rather than at the next tick. Wired once at start.
  std::function<void()> RoadFree;
  const TBidQueue& Queue() const { return queue; }
  // The bid dialog, showing the auction's last attempt from the record.
  std::optional<TBidForm> AskBid(TBidItemView item, const TBidForm& form);
  TBidRecord& Record() { return record; }

private:
  void StartBidPreview(const TBidOrder& order);
  void BidPreviewDone(const TTransferOutcome& outcome);
  // The place-bid of `order` with a preview's token; false when it cannot go.
  bool StartPlaceBid(const TBidOrder& order, const std::string& token, std::string& why);
  // The bid in flight waits on its own timer, not yet fired.
  bool ArmedAhead() const;
  // What its worker waits on: the shot, with `hosts` kept warm meanwhile.
  std::function<bool(THttpThread&)> ShotTurn(std::vector<std::string> hosts) const;
  void PlaceBidDone(const TTransferOutcome& outcome);
  // The bid in flight has ended; the next waiting one starts.
  void EndAttempt();
  // The attempt in flight, judged: its line in the log and the record.
  void RecordAttempt();

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPageReader& pages;
  TRefreshCycle& refresh;
  TBrowserPages& browser;
  TDesktopNotices& notices;
  TReservationResults* reservationResults = nullptr;
  TBidQueue queue;
  TBidRecord record;
  TBidAttempt attempt;  // of the bid in flight
  TEarlyPreviews early;
  TGroups groups;
  TBidStages stages;  // of the bid in flight
  // The bid in flight's own timer, while it has one.
  std::shared_ptr<TBidShot> armed;
  bool detailsInFlight = false;
  bool placeBidGone = false;       // of the bid in flight
  QEventLoop* waitLoop = nullptr;  // FetchDetailsAndWait's, while it waits
  TItemDetail fetchedDetail;       // what its page held
};

}  // namespace bw

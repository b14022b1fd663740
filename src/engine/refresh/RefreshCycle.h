#pragma once
// The refresh cycle: the refresh-due flags and countdowns, the five list
// page chains with their price comparison, and the item-detail walk. The tick
// counts it down and asks it to start what is due; commands raise its flags.
#include <QString>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/readers/SavedPageMemo.h"
#include "engine/refresh/RefreshState.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"
#include "ground/ListRow.h"

namespace bw {

class TMail;
class TBrowserPages;
class TDesktopNotices;

struct TListChain;

// The refresh-due flags by name, for those who raise one.
enum class TDue { Watch, Bidding, Selling, Won, Closed, WatchDetail, BiddingDetail };

class TRefreshCycle final : public TWorkAhead {
public:
  TRefreshCycle(const TServices& s, TMail& mail, TBrowserPages& browser, TDesktopNotices& notices);
  TRefreshCycle(const TRefreshCycle&) = delete;
  TRefreshCycle& operator=(const TRefreshCycle&) = delete;

  // Read-only view of the state, for the form and for tests.
  const TRefreshState& State() const { return state; }
  // The transfer service's end of work: lists still due keep the busy state.
  bool AnyDue() const override { return state.AnyDue(); }
  // Raises a flag; the next tick with no list transfer active serves it.
  void RaiseDue(TDue due);

  // Start-up: the start-up fetches from StartUp1..5 become due and the
  // countdowns start at their intervals. `chainsIdle`: no transfer of an
  // earlier chain can still complete.
  void StartUp(bool chainsIdle);
  void ResetRefreshCountdowns();  // each at its interval, as after the options dialog

  // The tick's steps: `seconds` wall-clock seconds passed; then at most one
  // due refresh started. The start may show "既に実行中です" (a modal box).
  void StepCountdowns(std::size_t seconds);
  void StartDueRefresh();

  // The stop command: no flag stays due, no chain or walk goes on.
  void Stop();

  // Commands
  void btnRefreshClick();
  void NewListClick();
  void DetailNewClick();

  // List page chains, each given the address to fetch. StartBiddingFetch is
  // also the bidding-list refresh after a bid; WatchListDone also completes
  // the watch-list edits.
  void StartWatchListFetch(const std::string& url);
  void StartBiddingFetch(const std::string& url);
  void StartSellingFetch(const std::string& url);
  void StartWonFetch(const std::string& url);
  void StartClosedFetch(const std::string& url);
  void WatchListDone(const TTransferOutcome& outcome);
  // A watch-list edit in WatchThread whose answer is the updated watch list
  // (the closed one when `closedView`), read by WatchListDone as after a
  // refresh. The caller has found the slot free.
  void StartWatchListEdit(const std::string& url, bool closedView, std::string_view text);
  void BiddingDone(const TTransferOutcome& outcome);
  void SellingDone(const TTransferOutcome& outcome);
  void WonDone(const TTransferOutcome& outcome);
  void ClosedDone(const TTransferOutcome& outcome);

  void TakeSnapshot(int listIndex);
  void MergePriceChanges(int listIndex);

  // The item-detail walk (DetailWalk.cpp).
  void StartDetailWalk();
  // Starts the item page of a row; false when none can be fetched for it.
  bool FetchItemDetail(int listIndex, int row);
  void ItemDetailDone(const TTransferOutcome& outcome);
  // The saved item page of `auctionId` read into the detail record and into
  // row `row` of `list`: price and bidder when the page's price is not
  // lower, the end time (not on the search list); a page without an end
  // time empties the row's end time.
  void ApplyItemPage(int list, int row, std::string_view auctionId);
  // The bidding list after a bid: at once, or after the list chain or walk
  // that is running, never beside it.
  void RefreshBiddingAfterBid();

private:
  void StartListPage(const TListChain& chain, const std::string& url);
  // True when the chain ends with this page and the list's own last step is
  // to run; false when it went on with a next page or a newer refresh owns
  // the state.
  bool ListPageDone(const TListChain& chain, const TTransferOutcome& outcome);
  // Sub-item 3 of the won or closed rows from `fromRow` on.
  void RereadRatings(int listIndex, int fromRow);
  void FetchWalkRow();  // the walk's current row, passing over rows without a page
  // A completion that knows which refresh started its transfer.
  TTransferDone CarryChainSerial(void (TRefreshCycle::*done)(const TTransferOutcome&));

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPageReader& pages;
  TMail& mail;
  TBrowserPages& browser;
  TDesktopNotices& notices;
  TRefreshState state;
  int chainPagesRead = 0;                     // of the list chain running (one at a time)
  std::vector<ListRow> rowsBeforeChain;       // its list before its first page
  std::array<TSavedPageMemo, 2> ratingPages;  // of the won and closed lists
};

}  // namespace bw

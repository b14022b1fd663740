// The refresh commands, the flags and countdowns, and the five list page
// chains: each page read into its list, the next page fetched into the same
// file and slot, then the price comparison, the end times or the ratings.
#include "engine/refresh/RefreshCycle.h"

#include <QFile>

#include <algorithm>
#include <optional>

#include "engine/browser/BrowserPages.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/mail/Mail.h"
#include "engine/ratings/RatingRules.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "engine/readers/PageReader.h"
#include "engine/refresh/ChainRules.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListFile.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"

namespace bw {

namespace L = ListIndex;

// One list page chain: where its page goes and what it shows.
struct TListChain {
  int list;           // list index the page fills (mode of the reader)
  std::size_t chain;  // index in TRefreshState::NextPageInFlight
  const char* file;   // answer file in the data folder
  const char* text;   // status panel 1 and log (UTF-8 literal)
  TSlot slot;
  bool TRefreshState::*due;
  void (TRefreshCycle::*done)(const TTransferOutcome&);
};

namespace {

const TListChain kWatchChain{L::Watch,
                             0,
                             "watchlist.html",
                             "ウォッチリストを取得中",
                             TSlot::WatchThread,
                             &TRefreshState::WatchDue,
                             &TRefreshCycle::WatchListDone};
const TListChain kBiddingChain{L::Bidding,
                               1,
                               "bidding.html",
                               "入札を取得中",
                               TSlot::ListThread,
                               &TRefreshState::BiddingDue,
                               &TRefreshCycle::BiddingDone};
const TListChain kSellingChain{L::Selling,
                               2,
                               "selling.html",
                               "出品中を取得中",
                               TSlot::ListThread,
                               &TRefreshState::SellingDue,
                               &TRefreshCycle::SellingDone};
const TListChain kWonChain{L::Won,
                           3,
                           "won.html",
                           "落札を取得中",
                           TSlot::ListThread,
                           &TRefreshState::WonDue,
                           &TRefreshCycle::WonDone};
const TListChain kClosedChain{L::Closed,
                              4,
                              "closed.html",
                              "終了分を取得中",
                              TSlot::ListThread,
                              &TRefreshState::ClosedDue,
                              &TRefreshCycle::ClosedDone};

bool TRefreshState::*DueFlag(TDue due) {
  switch (due) {
    case TDue::Watch: return &TRefreshState::WatchDue;
    case TDue::Bidding: return &TRefreshState::BiddingDue;
    case TDue::Selling: return &TRefreshState::SellingDue;
    case TDue::Won: return &TRefreshState::WonDue;
    case TDue::Closed: return &TRefreshState::ClosedDue;
    case TDue::WatchDetail: return &TRefreshState::WatchDetailDue;
    case TDue::BiddingDetail: return &TRefreshState::BiddingDetailDue;
  }
  return &TRefreshState::WatchDue;
}

}  // namespace

TRefreshCycle::TRefreshCycle(const TServices& s, TMail& mail, TBrowserPages& browser,
                             TDesktopNotices& notices)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      pages(s.pages),
      mail(mail),
      browser(browser),
      notices(notices) {}

void TRefreshCycle::RaiseDue(TDue due) { state.*DueFlag(due) = true; }

void TRefreshCycle::StartUp(bool chainsIdle) {
  const TAppSettings& s = run.Settings();
  state.WatchDue = s.StartUp1;
  state.BiddingDue = s.StartUp2;
  state.SellingDue = s.StartUp3;
  state.WonDue = s.StartUp4;
  state.ClosedDue = s.StartUp5;
  ResetRefreshCountdowns();
  // A chain whose transfer still runs keeps its state for its completion.
  if (chainsIdle) {
    state.ListTransferActive = false;
    state.NextPageInFlight = {};
  }
  EndDetailWalk(state);
}

void TRefreshCycle::ResetRefreshCountdowns() { ResetCountdowns(state, run.Settings()); }

void TRefreshCycle::StepCountdowns(std::size_t seconds) {
  // One step per wall-clock second: a late tick catches up, a second tick
  // within the same second counts nothing.
  for (std::size_t i = 0; i < seconds; ++i) bw::StepCountdowns(state, run.Settings());
}

void TRefreshCycle::StartDueRefresh() {
  // In the quiet window before a bid the flags stay raised for a later tick.
  if (state.ListTransferActive || transfers.QuietWindowOpen()) return;
  const TRefreshWork work = NextRefreshWork(state);
  if (work == TRefreshWork::None) return;
  ++state.ChainSerial;
  transfers.EnterBusy();
  switch (work) {
    case TRefreshWork::Watch:
      TakeSnapshot(L::Watch);
      StartWatchListFetch(WatchListUrl(state.WatchClosedView));
      break;
    case TRefreshWork::Bidding:
      TakeSnapshot(L::Bidding);
      StartBiddingFetch(BiddingListUrl());
      break;
    case TRefreshWork::Selling: StartSellingFetch(SellingListUrl()); break;
    case TRefreshWork::Won: StartWonFetch(WonListUrl()); break;
    case TRefreshWork::Closed: StartClosedFetch(ClosedListUrl()); break;
    case TRefreshWork::Details: StartDetailWalk(); break;
    case TRefreshWork::None: break;
  }
}

void TRefreshCycle::RefreshBiddingAfterBid() {
  transfers.EnterBusy();
  state.BiddingDue = true;
  // The tick serves the flag once the running chain, or the quiet window
  // of another reservation's bid, has ended.
  if (state.ListTransferActive || transfers.QuietWindowOpen()) return;
  ++state.ChainSerial;
  TakeSnapshot(L::Bidding);
  StartBiddingFetch(BiddingListUrl());
}

void TRefreshCycle::Stop() {
  state.ClearDue();
  state.ListTransferActive = false;
  EndDetailWalk(state);
}

void TRefreshCycle::btnRefreshClick() {
  transfers.EnterBusy();
  state.WatchDue = state.BiddingDue = state.SellingDue = state.WonDue = state.ClosedDue = true;
  if (!run.Settings().NoDetailCheck) state.WatchDetailDue = state.BiddingDetailDue = true;
}

void TRefreshCycle::NewListClick() {
  const bool details = !run.Settings().NoDetailCheck;
  switch (face.ActiveListIndex()) {
    case L::Watch:
      state.WatchClosedView = false;
      state.WatchDue = true;
      if (details) state.WatchDetailDue = true;
      break;
    case L::Bidding:
      state.BiddingDue = true;
      if (details) state.BiddingDetailDue = true;
      break;
    case L::Selling: state.SellingDue = true; break;
    case L::Won: state.WonDue = true; break;
    case L::Closed: state.ClosedDue = true; break;
    case L::ClosedWatch:
      state.WatchClosedView = true;
      state.WatchDue = true;
      break;
    default: break;  // search and reservations have no refresh
  }
}

TTransferDone TRefreshCycle::CarryChainSerial(
    void (TRefreshCycle::*done)(const TTransferOutcome&)) {
  return [this, serial = state.ChainSerial, done](const TTransferOutcome& outcome) {
    state.CompletionSerial = serial;
    (this->*done)(outcome);
    state.CompletionSerial = 0;
  };
}

// ---- list page chains ----

void TRefreshCycle::StartListPage(const TListChain& chain, const std::string& url) {
  if (!(state.*chain.due)) return;
  state.ListTransferActive = true;
  // The watch list shares its slot with the watch-list edits and waits for
  // them instead of taking the slot over: the flag stays raised, and the
  // occupying transfer's completion clears ListTransferActive.
  if (chain.slot == TSlot::WatchThread && !transfers.SlotFree(chain.slot)) return;
  transfers.StartQuietTransfer(chain.slot, url, false, QString::fromLatin1(chain.file),
                               CarryChainSerial(chain.done), Sj(chain.text));
  state.*chain.due = false;
}

void TRefreshCycle::StartWatchListFetch(const std::string& url) { StartListPage(kWatchChain, url); }

void TRefreshCycle::StartWatchListEdit(const std::string& url, bool closedView,
                                       std::string_view text) {
  state.WatchClosedView = closedView;
  state.ListTransferActive = true;
  // An answer that does not arrive changes no list: without this, the page
  // of an earlier refresh would be read as the answer.
  QFile::remove(run.DataPath(QString::fromLatin1(kWatchChain.file)));
  transfers.StartQuietTransfer(TSlot::WatchThread, url, false,
                               QString::fromLatin1(kWatchChain.file),
                               CarryChainSerial(&TRefreshCycle::WatchListDone), text);
}
void TRefreshCycle::StartBiddingFetch(const std::string& url) { StartListPage(kBiddingChain, url); }
void TRefreshCycle::StartSellingFetch(const std::string& url) { StartListPage(kSellingChain, url); }
void TRefreshCycle::StartWonFetch(const std::string& url) { StartListPage(kWonChain, url); }
void TRefreshCycle::StartClosedFetch(const std::string& url) { StartListPage(kClosedChain, url); }

bool TRefreshCycle::ListPageDone(const TListChain& chain, const TTransferOutcome& outcome) {
  const bool superseded = state.Superseded();
  bool& nextPage = state.NextPageInFlight[chain.chain];
  const bool appending = nextPage;
  nextPage = false;
  const int mode = chain.list == L::Watch && state.WatchClosedView ? L::ClosedWatch : chain.list;
  std::string next;
  // The list as it was before this refresh: a later page that does not
  // arrive must not leave it shorter by the pages after the first. The first
  // page hands over the rows it replaces rather than a copy being made.
  TListModel* model = lists.Model(mode);
  const bool first = !appending && !superseded;
  if (first) rowsBeforeChain.clear();
  const int firstNewRow = appending && model ? model->RowCount() : 0;
  const bool read = pages.ReadStatusPage(QString::fromLatin1(chain.file), mode, appending, next,
                                         first ? &rowsBeforeChain : nullptr);
  if (superseded) return false;
  // The rows of this page take what their saved pages add, as each page
  // arrives: the last page then ends the chain without a pass over the list.
  if (read) {
    if (mode == L::Watch || mode == L::Bidding) pages.FillEndTimes(mode, firstNewRow);
    if (mode == L::Won || mode == L::Closed) RereadRatings(mode, firstNewRow);
  }
  if (appending && !read && !outcome.Stopped() && model) {
    model->Clear();
    model->AppendRows(std::move(rowsBeforeChain));
  }
  chainPagesRead = appending ? chainPagesRead + 1 : 1;
  // A link off the service, or one past the last page a chain may have, ends it here.
  if (!next.empty() && !outcome.Stopped()) {
    if (const std::string end = ChainEndText(next, chainPagesRead, true); !end.empty()) {
      face.AddLog(end);
      next.clear();
    }
  }
  // A stopped chain reads what arrived but starts nothing more.
  if (!next.empty() && !outcome.Stopped() && !run.IsClosing()) {
    state.*chain.due = true;
    // A next page that does not arrive (a failure, or stop before it was
    // sent) must read as no page: the page before, read again, would add its
    // rows twice and send the chain to the same next page for ever.
    QFile::remove(run.DataPath(QString::fromLatin1(chain.file)));
    nextPage = true;
    // Pages read of the pages known to exist: one more is on its way.
    face.ShowProgress(chainPagesRead, chainPagesRead + 1);
    StartListPage(chain, next);
    return false;
  }
  if (chainPagesRead > 1) face.ShowProgress(0, 0);
  rowsBeforeChain.clear();
  state.ListTransferActive = false;
  return true;
}

void TRefreshCycle::WatchListDone(const TTransferOutcome& outcome) {
  if (!ListPageDone(kWatchChain, outcome)) return;
  if (state.WatchClosedView) {
    // The closed watch list has no prices to compare and no end times; the
    // next watch-list refresh asks for the open list again.
    state.WatchClosedView = false;
  } else {
    MergePriceChanges(L::Watch);
  }
  transfers.EndOfWork();
}

void TRefreshCycle::BiddingDone(const TTransferOutcome& outcome) {
  if (!ListPageDone(kBiddingChain, outcome)) return;
  MergePriceChanges(L::Bidding);
  transfers.EndOfWork();
}

void TRefreshCycle::SellingDone(const TTransferOutcome& outcome) {
  if (!ListPageDone(kSellingChain, outcome)) return;
  transfers.EndOfWork();
}

void TRefreshCycle::WonDone(const TTransferOutcome& outcome) {
  if (!ListPageDone(kWonChain, outcome)) return;
  transfers.EndOfWork();
}

void TRefreshCycle::ClosedDone(const TTransferOutcome& outcome) {
  if (!ListPageDone(kClosedChain, outcome)) return;
  transfers.EndOfWork();
}

// Sub-item 3 of the won or closed rows from `fromRow` on: the rating read
// from its saved feedback page ("v", the auction ID, ".html").
void TRefreshCycle::RereadRatings(int list, int fromRow) {
  TListModel* model = lists.Model(list);
  if (!model) return;
  TSavedPageMemo& pages = ratingPages[list == L::Won ? 0 : 1];
  if (fromRow == 0) pages.NewPass();
  static const TSavedPageMemo::TReader rating =
      [](const std::string& bytes) -> std::optional<std::string> {
    return ReadRatingText(ConvertEucPage(bytes));
  };
  for (int row = std::max(fromRow, 0); row < model->RowCount(); ++row) {
    const ListRow& r = model->Row(row);
    const std::string id = r.SubItems.empty() ? std::string() : r.SubItems[TSubItem::kAuctionId];
    // Only a plain ID names a file of the data folder.
    const std::optional<std::string> file = RatingFileName(id);
    std::optional<std::string> read;
    if (file)
      read = pages.Value(QFile::encodeName(run.DataPath(QString::fromLatin1(*file))).toStdString(),
                         rating);
    model->SetSubItem(row, TSubItem::kRemaining, read ? std::move(*read) : std::string("-"));
  }
}

// ---- price changes ----

void TRefreshCycle::TakeSnapshot(int list) {
  state.RefreshSnapshot.Clear();
  const TListModel* model = lists.Model(list);
  if (!model) return;
  for (const ListRow& row : model->Rows()) {
    const std::string_view id = row.SubItems.size() > TSubItem::kAuctionId
                                    ? row.SubItems[TSubItem::kAuctionId]
                                    : std::string_view();
    const std::string_view price = row.SubItems.size() > TSubItem::kPrice
                                       ? row.SubItems[TSubItem::kPrice]
                                       : std::string_view();
    if (!state.RefreshSnapshot.Add(id, ParsePriceText(price))) break;
  }
}

void TRefreshCycle::MergePriceChanges(int list) {
  TListModel* model = lists.Model(list);
  if (!model) return;
  const TAppSettings& s = run.Settings();
  const TPriceAlert alert = PriceAlertFor(list, s.BiddingPrice1, s.BiddingPrice2, s.BidUpdateMail);
  // A price change of a bid of the user's reaches the desktop whatever the alerts.
  const bool notify = list == ListIndex::Bidding && s.Notify;
  if (!alert.Browser && !alert.Mail && !notify) return;
  // Copies: opening a page or starting a mail may run events that change the list.
  std::vector<std::pair<ListRow, int>> changed;
  for (const ListRow& row : model->Rows()) {
    if (row.SubItems.size() <= TSubItem::kPrice) continue;
    const int n =
        state.RefreshSnapshot.PriceChanges(row.SubItems[TSubItem::kAuctionId],
                                           ParsePriceText(row.SubItems[TSubItem::kPrice]));
    if (n > 0) changed.emplace_back(row, n);
  }
  for (const auto& [row, times] : changed) {
    if (notify)
      notices.Show(TNotice::PriceChanged, row.Title, row.SubItems[TSubItem::kAuctionId],
                   row.SubItems[TSubItem::kPrice]);
    for (int i = 0; i < times; ++i) {
      if (alert.Browser)
        browser.OpenInBrowser(ItemPageTemplate(), row.SubItems[TSubItem::kAuctionId]);
      if (alert.Mail) mail.SendItemMail(row, PriceChangeMailMessage);
    }
  }
}

}  // namespace bw

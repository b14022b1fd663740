// The refresh commands and the five list page chains: each page read into
// its list, the next page fetched into the same file and slot, then the
// price comparison, the end times or the ratings.
#include <QFile>

#include "app/ListFile.h"
#include "app/ListModel.h"
#include "app/Main.h"
#include "app/SjisText.h"
#include "operations/RefreshRules.h"
#include "transfer/Endpoints.h"
#include "transfer/HttpThread.h"

namespace bw {

namespace {

constexpr int kWatch = 0, kBidding = 1, kSelling = 2, kWon = 3, kClosed = 4, kClosedWatch = 7;

}  // namespace

void TMainForm::btnRefreshClick() {
  EnterBusy();
  Refresh.WatchDue = Refresh.BiddingDue = Refresh.SellingDue = Refresh.WonDue =
      Refresh.ClosedDue = true;
  if (!AppSettings.NoDetailCheck) Refresh.WatchDetailDue = Refresh.BiddingDetailDue = true;
}

void TMainForm::NewListClick() {
  const bool details = !AppSettings.NoDetailCheck;
  switch (ActiveListIndex()) {
    case kWatch:
      Refresh.WatchClosedView = false;
      Refresh.WatchDue = true;
      if (details) Refresh.WatchDetailDue = true;
      break;
    case kBidding:
      Refresh.BiddingDue = true;
      if (details) Refresh.BiddingDetailDue = true;
      break;
    case kSelling: Refresh.SellingDue = true; break;
    case kWon: Refresh.WonDue = true; break;
    case kClosed: Refresh.ClosedDue = true; break;
    case kClosedWatch:
      Refresh.WatchClosedView = true;
      Refresh.WatchDue = true;
      break;
    default: break;  // search and reservations have no refresh
  }
}

namespace {

struct TListChain {
  int list;             // list index the page fills (mode of the reader)
  const char* file;     // answer file in the data folder
  const char* text;     // status panel 1 and log (UTF-8 literal)
};

constexpr TListChain kWatchChain{kWatch, "watchlist.html", "ウォッチリストを取得中"};
constexpr TListChain kBiddingChain{kBidding, "bidding.html", "入札を取得中"};
constexpr TListChain kSellingChain{kSelling, "selling.html", "出品中を取得中"};
constexpr TListChain kWonChain{kWon, "won.html", "落札を取得中"};
constexpr TListChain kClosedChain{kClosed, "closed.html", "終了分を取得中"};

// The first steps of every list page start: the transfer into the list's
// file and slot, and its text in status panel 1 and the log.
void StartListPage(TMainForm& f, THttpThread*& slot, const std::string& url,
                   const TListChain& chain, std::function<void()> done) {
  f.StartTransfer(slot, url, false, QString::fromLatin1(chain.file),
                  f.CarryChainSerial(std::move(done)), Sj(chain.text));
}

// Steps 1 to 4 of a list page completion. True when the caller stops here:
// the chain went on with the next page, or a newer refresh owns the state.
// False when the chain has ended here.
bool ListPageDone(TMainForm& f, THttpThread*& slot, const TListChain& chain, int mode,
                  bool& due, void (TMainForm::*start)(const std::string&)) {
  // A stopped chain reads what arrived but starts nothing more.
  const bool stopped = slot && slot->Terminated();
  const bool superseded = f.Refresh.Superseded();
  slot = nullptr;
  bool& nextPage = f.Refresh.NextPageInFlight[static_cast<std::size_t>(chain.list)];
  const bool appending = nextPage;
  nextPage = false;
  // The append flag is set for this read only; a value left by another
  // reader's chain (the search) is kept for it.
  const bool otherAppend = f.AppendFlag;
  f.AppendFlag = appending;
  std::string next;
  f.ParseStatusPage(QString::fromLatin1(chain.file), mode, next);
  f.AppendFlag = otherAppend;
  if (superseded) return true;
  if (!next.empty() && !stopped && !f.Closing) {
    due = true;
    // A next page that does not arrive (a failure, or stop before it was
    // sent) must read as no page: the page before, read again, would add its
    // rows twice and send the chain to the same next page for ever.
    QFile::remove(f.DataFolder + QLatin1Char('/') + QString::fromLatin1(chain.file));
    nextPage = true;
    (f.*start)(next);
    return true;
  }
  f.Refresh.ListTransferActive = false;
  return false;
}

}  // namespace

std::function<void()> TMainForm::CarryChainSerial(std::function<void()> done) {
  return [this, serial = Refresh.ChainSerial, done = std::move(done)] {
    Refresh.CompletionSerial = serial;
    if (done) done();
    Refresh.CompletionSerial = 0;
  };
}

void TMainForm::StartWatchListFetch(const std::string& url) {
  if (!Refresh.WatchDue) return;
  Refresh.ListTransferActive = true;
  if (WatchThread) {
    // Runs after the occupying transfer was read; its completion clears
    // ListTransferActive.
    static const std::string busy = Sj("既に実行中です");
    ShowMessage(busy, QMessageBox::NoIcon, QMessageBox::Ok);
    return;
  }
  StartListPage(*this, WatchThread, url, kWatchChain, [this] { WatchListDone(); });
  Refresh.WatchDue = false;
}

void TMainForm::StartBiddingFetch(const std::string& url) {
  if (!Refresh.BiddingDue) return;
  Refresh.ListTransferActive = true;
  StartListPage(*this, ListThread, url, kBiddingChain, [this] { BiddingDone(); });
  Refresh.BiddingDue = false;
}

void TMainForm::StartSellingFetch(const std::string& url) {
  if (!Refresh.SellingDue) return;
  Refresh.ListTransferActive = true;
  StartListPage(*this, ListThread, url, kSellingChain, [this] { SellingDone(); });
  Refresh.SellingDue = false;
}

void TMainForm::StartWonFetch(const std::string& url) {
  if (!Refresh.WonDue) return;
  Refresh.ListTransferActive = true;
  StartListPage(*this, ListThread, url, kWonChain, [this] { WonDone(); });
  Refresh.WonDue = false;
}

void TMainForm::StartClosedFetch(const std::string& url) {
  if (!Refresh.ClosedDue) return;
  Refresh.ListTransferActive = true;
  StartListPage(*this, ListThread, url, kClosedChain, [this] { ClosedDone(); });
  Refresh.ClosedDue = false;
}

void TMainForm::WatchListDone() {
  const int mode = Refresh.WatchClosedView ? kClosedWatch : kWatch;
  if (ListPageDone(*this, WatchThread, kWatchChain, mode, Refresh.WatchDue,
                   &TMainForm::StartWatchListFetch))
    return;
  if (Refresh.WatchClosedView) {
    // The closed watch list has no prices to compare and no end times; the
    // next watch-list refresh asks for the open list again.
    Refresh.WatchClosedView = false;
  } else {
    MergePriceChanges(kWatch);
    FillEndTimes(kWatch);
  }
  EndOfWork();
}

void TMainForm::BiddingDone() {
  if (ListPageDone(*this, ListThread, kBiddingChain, kBidding, Refresh.BiddingDue,
                   &TMainForm::StartBiddingFetch))
    return;
  MergePriceChanges(kBidding);
  FillEndTimes(kBidding);
  EndOfWork();
}

void TMainForm::SellingDone() {
  if (ListPageDone(*this, ListThread, kSellingChain, kSelling, Refresh.SellingDue,
                   &TMainForm::StartSellingFetch))
    return;
  EndOfWork();
}

namespace {

// Sub-item 3 of every won or closed row: the rating read from its saved
// feedback page ("v", the auction ID, ".html").
void RereadRatings(TMainForm& f, int list) {
  TListModel* model = f.ListModel(list);
  if (!model) return;
  for (int row = 0; row < model->RowCount(); ++row) {
    const ListRow& r = model->Row(row);
    const std::string id = r.SubItems.empty() ? std::string() : r.SubItems[0];
    // Only a plain ID names a file of the data folder.
    std::string rating = AuctionIdNamesFile(id)
                             ? f.ReadRating(f.DataFolder + QStringLiteral("/v") +
                                            QString::fromLatin1(id) + QStringLiteral(".html"))
                             : std::string("-");
    model->SetSubItem(row, 3, std::move(rating));
  }
}

}  // namespace

void TMainForm::WonDone() {
  if (ListPageDone(*this, ListThread, kWonChain, kWon, Refresh.WonDue, &TMainForm::StartWonFetch))
    return;
  RereadRatings(*this, kWon);
  EndOfWork();
}

void TMainForm::ClosedDone() {
  if (ListPageDone(*this, ListThread, kClosedChain, kClosed, Refresh.ClosedDue,
                   &TMainForm::StartClosedFetch))
    return;
  RereadRatings(*this, kClosed);
  EndOfWork();
}

// ---- price changes ----

void TMainForm::TakeSnapshot(int list) {
  Refresh.RefreshSnapshot.Clear();
  const TListModel* model = ListModel(list);
  if (!model) return;
  for (const ListRow& row : model->Rows()) {
    const std::string_view id = row.SubItems.size() > 0 ? row.SubItems[0] : std::string_view();
    const std::string_view price = row.SubItems.size() > 1 ? row.SubItems[1] : std::string_view();
    if (!Refresh.RefreshSnapshot.Add(id, ParsePriceText(price))) break;
  }
}

void TMainForm::MergePriceChanges(int list) {
  TListModel* model = ListModel(list);
  if (!model) return;
  const TPriceAlert alert = PriceAlertFor(list, AppSettings.BiddingPrice1,
                                          AppSettings.BiddingPrice2, AppSettings.BidUpdateMail);
  if (!alert.Browser && !alert.Mail) return;
  // Copies: opening a page or starting a mail may run events that change the list.
  std::vector<std::pair<ListRow, int>> changed;
  for (const ListRow& row : model->Rows()) {
    if (row.SubItems.size() < 2) continue;
    const int n = Refresh.RefreshSnapshot.PriceChanges(row.SubItems[0], ParsePriceText(row.SubItems[1]));
    if (n > 0) changed.emplace_back(row, n);
  }
  static const std::string_view message = PriceChangeMailMessage;
  for (const auto& [row, times] : changed) {
    for (int i = 0; i < times; ++i) {
      if (alert.Browser) OpenInBrowser(ItemPageTemplate(), row.SubItems[0]);
      if (alert.Mail) SendItemMail(row, message);
    }
  }
}

}  // namespace bw

// Bidding now, and the two requests of every bid.
#include "engine/bidding/Bids.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "engine/readers/OperationPages.h"
#include "engine/readers/SavedPage.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/transfer/Endpoints.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"
#include "window/dialogs/FormDialogs.h"

namespace bw {

namespace {

const QString kPreviewFile = QStringLiteral("bid_pre.html");
const QString kPlaceBidFile = QStringLiteral("placebid.html");

}  // namespace

TBidding::TBidding(TOperationHost& host, TRefreshCycle& refresh) : host(host), refresh(refresh) {}

void TBidding::BidNowClick() {
  const int list = host.ActiveListIndex();
  if (list != ListIndex::Watch && list != ListIndex::Bidding && list != ListIndex::Search) return;
  TListModel* model = host.ListModel(list);
  const int selected = host.SelectedRow(list);
  if (!model || selected < 0 || detailsInFlight || host.IsClosing()) return;
  const std::uint64_t key = model->Row(selected).Key;

  host.EnterBusy();
  host.SetPagesEnabled(false);
  const int row = FetchDetailsAndWait(list, key);
  if (row < 0 || SubItemOf(model->Row(row), TSubItem::kEndTime).empty()) {
    static const std::string noEnd = Sj("終了時刻が認識できません。");
    if (row >= 0) host.ShowMessage(noEnd, QMessageBox::Warning, QMessageBox::Ok);
    host.SetPagesEnabled(true);
    return;
  }
  // Copied now: the dialog lets ticks and completions run, which may move
  // or change the row.
  const ListRow source = model->Row(row);
  const TItemDetail detail = fetchedDetail;

  TBidForm form;
  form.AuctionId = SubItemOf(source, TSubItem::kAuctionId);
  form.EndTime = SubItemOf(source, TSubItem::kEndTime);
  form.Password = host.Session().Password.View();
  const std::optional<TBidForm> typed =
      AskBid(host, ItemViewOfRow(TBiddingMode::BidNow, source, detail), form);
  if (typed && !host.IsClosing()) {
    host.Session().Password = CutText(typed->Password.View(), kBidFieldLimit);
    PlaceBid(MakeBidOrder(SubItemOf(source, TSubItem::kAuctionId), typed->Amount,
                          QuantityOf(typed->Quantity), 0));
  }
  host.SetPagesEnabled(true);
}

int TBidding::FetchDetailsAndWait(int list, std::uint64_t rowKey) {
  fetchedDetail = TItemDetail{};
  TListModel* model = host.ListModel(list);
  const int row = model ? model->FindRowByKey(rowKey) : -1;
  if (row < 0) {
    host.EndOfWork();
    return -1;
  }
  const std::string id = SubItemOf(model->Row(row), TSubItem::kAuctionId);
  if (!AuctionIdNamesFile(id)) {
    // No page file can be named for it: a row without an end time.
    model->SetSubItem(row, TSubItem::kEndTime, std::string());
    host.EndOfWork();
    return row;
  }
  detailsInFlight = true;
  static const std::string fetching = Sj("を取得中");
  const bool started = host.StartTransferFirst(
      TSlot::ListThread, ItemPageUrl(id), false, QString::fromLatin1(id) + QStringLiteral(".html"),
      [this, list, rowKey, id](const TTransferOutcome&) {
        detailsInFlight = false;
        TListModel* m = host.ListModel(list);
        if (const int r = m ? m->FindRowByKey(rowKey) : -1; r >= 0)
          refresh.ApplyItemPage(list, r, id);
        // Kept now: another page read before the wait ends would replace it.
        fetchedDetail = host.ItemDetailRecord();
        if (waitLoop) waitLoop->quit();
      },
      model->Row(row).Title + fetching);
  if (!started) detailsInFlight = false;

  // The one wait of the program on something outside it: events run, so the
  // tick fires reservations meanwhile. Stop ends the transfer, and with it
  // the wait; so does the window closing.
  QEventLoop loop;
  QTimer closing;
  QObject::connect(&closing, &QTimer::timeout, &loop, [&] {
    if (!detailsInFlight || host.IsClosing()) loop.quit();
  });
  closing.start(200);
  waitLoop = &loop;
  if (detailsInFlight) loop.exec();
  waitLoop = nullptr;
  detailsInFlight = false;
  host.EndOfWork();
  return model->FindRowByKey(rowKey);
}

void TBidding::PlaceBid(TBidOrder order) {
  if (host.IsClosing()) return;
  if (queue.Offer(std::move(order))) StartBidPreview(*queue.InFlight());
}

TBidRoad TBidding::Road() const {
  const TBidOrder* order = queue.InFlight();
  return {order && order->Scheduled, placeBidGone, queue.ScheduledWaiting()};
}

void TBidding::StartBidPreview(const TBidOrder& order) {
  placeBidGone = false;
  TSessionRecord& session = host.Session();
  session.BidItemID = order.AuctionId;
  session.BidAmount = order.Amount;
  // An answer of an earlier bid must never be read as this one's.
  QFile::remove(host.DataPath(kPreviewFile));
  static const std::string bidding = Sj("入札中");
  host.EnterBusy();
  if (!host.StartTransfer(
          TSlot::BidThread,
          BidPreviewUrl(order.AuctionId, session.LoginID, order.Quantity, order.Amount,
                        session.Password.View()),
          false, kPreviewFile, [this](const TTransferOutcome& o) { BidPreviewDone(o); }, bidding))
    EndAttempt();
}

void TBidding::BidPreviewDone(const TTransferOutcome& outcome) {
  const TBidOrder* order = queue.InFlight();
  // Stop means stop: a preview that was stopped sends no bid.
  if (order && !outcome.Stopped()) {
    const TSavedPage page = ReadSavedPage(host.DataPath(kPreviewFile));
    const std::optional<std::string> token =
        page.state == TSavedPage::Read ? ReadBidPreviewToken(page.text) : std::nullopt;
    if (token) {
      const std::optional<std::string> url =
          PlaceBidRequest(*order, host.Session().LoginID, *token);
      if (!url) {
        static const std::string tooLong = Sj("入札確認の値が長すぎるため、入札を中止しました");
        host.AddLog(tooLong);
      } else {
        QFile::remove(host.DataPath(kPlaceBidFile));
        static const std::string bidding = Sj("入札中");
        if (host.StartTransfer(
                TSlot::BidThread, *url, false, kPlaceBidFile,
                [this](const TTransferOutcome& o) { PlaceBidDone(o); }, bidding))
          return;
      }
    }
  }
  // The attempt ends here: no bid was placed, no result is recorded.
  host.EndOfWork();
  EndAttempt();
}

void TBidding::PlaceBidDone(const TTransferOutcome& outcome) {
  // Its answer is back, so the request went: the work the quiet window held
  // goes on, ahead of the bidding list's refresh below, which is not held.
  placeBidGone = true;
  if (QuietMayEnd) QuietMayEnd();
  host.EndOfWork();
  const TBidOrder order = queue.InFlight() ? *queue.InFlight() : TBidOrder{};
  bool success = false;
  // Removed before the request: a page here is this bid's answer.
  const TSavedPage page = ReadSavedPage(host.DataPath(kPlaceBidFile));
  if (page.state == TSavedPage::Read) {
    const PlaceBidResult result = ReadPlaceBidResult(page.text);
    const bool browse = host.Settings().BiddingOK;
    if (result.apology && browse) host.World().OpenWithShell(host.DataPath(kPlaceBidFile));
    success = result.highest;
    if (success && browse) host.OpenInBrowser(ItemPageTemplate(), order.AuctionId);
  }
  host.NotifyBidResult(success, order.RowKey, order.AuctionId, order.Amount);
  if (order.RowKey != 0 && RecordResult) RecordResult(order.RowKey, success);
  if (!outcome.Stopped()) refresh.RefreshBiddingAfterBid();
  EndAttempt();
}

void TBidding::EndAttempt() {
  // A start that cannot happen (the window closes) ends its attempt too.
  while (const std::optional<TBidOrder> next = queue.Finish()) {
    if (host.IsClosing()) continue;
    StartBidPreview(*next);
    break;
  }
  // Once the next bid is on its way (or none is left).
  if (QuietMayEnd) QuietMayEnd();
}

}  // namespace bw

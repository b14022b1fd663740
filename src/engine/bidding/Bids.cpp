// Bidding now, and the two requests of every bid.
#include "engine/bidding/Bids.h"
#include "engine/bidding/BidFormRules.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <chrono>

#include "engine/bidding/BidShot.h"
#include "engine/browser/BrowserPages.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/readers/OperationPages.h"
#include "engine/readers/PageReader.h"
#include "engine/readers/SavedPage.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/HttpThread.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/QtFiles.h"
#include "ground/SettingsFile.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

const QString kPreviewFile = QStringLiteral("bid_pre.html");
const QString kPlaceBidFile = QStringLiteral("placebid.html");

// A bid made now goes ahead of a reservation's armed timer that is still
// more than the quiet window away; the reservation is armed again after it.
// Nearer, it waits for that bid as it would behind one fired.
bool ShotYieldsTo(const TBidShot& shot) {
  const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return shot.State() == TBidShot::TState::Armed &&
         shot.Target() - now > std::chrono::milliseconds(kQuietLeadMs);
}

}  // namespace

TBidding::TBidding(const TServices& s, TRefreshCycle& refresh, TBrowserPages& browser,
                   TDesktopNotices& notices)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      pages(s.pages),
      refresh(refresh),
      browser(browser),
      notices(notices) {}

void TBidding::BidNowClick() {
  const int list = face.ActiveListIndex();
  if (list != ListIndex::Watch && list != ListIndex::Bidding && list != ListIndex::Search) return;
  TListModel* model = lists.Model(list);
  const int selected = face.SelectedRow(list);
  if (!model || selected < 0 || detailsInFlight || run.IsClosing()) return;
  const std::uint64_t key = model->Row(selected).Key;

  transfers.EnterBusy();
  face.SetPagesEnabled(false);
  const int row = FetchDetailsAndWait(list, key);
  if (row < 0 || SubItemOf(model->Row(row), TSubItem::kEndTime).empty()) {
    static const std::string noEnd = Sj("終了時刻が認識できません。");
    if (row >= 0) face.ShowMessage(noEnd, TMessageIcon::Warning, TMessageButtons::Ok);
    face.SetPagesEnabled(true);
    return;
  }
  // Copied now: the dialog lets ticks and completions run, which may move
  // or change the row.
  const ListRow source = model->Row(row);
  const TItemDetail detail = fetchedDetail;

  TBidForm form;
  form.AuctionId = SubItemOf(source, TSubItem::kAuctionId);
  form.EndTime = SubItemOf(source, TSubItem::kEndTime);
  form.Password = run.Session().Password.View();
  const std::optional<TBidForm> typed =
      face.AskBid(ItemViewOfRow(TBiddingMode::BidNow, source, detail), form);
  if (typed && !run.IsClosing()) {
    run.Session().Password = CutText(typed->Password.View(), kBidFieldLimit);
    PlaceBid(MakeBidOrder(SubItemOf(source, TSubItem::kAuctionId), typed->Amount,
                          QuantityOf(typed->Quantity), 0));
  }
  face.SetPagesEnabled(true);
}

int TBidding::FetchDetailsAndWait(int list, std::uint64_t rowKey) {
  fetchedDetail = TItemDetail{};
  TListModel* model = lists.Model(list);
  const int row = model ? model->FindRowByKey(rowKey) : -1;
  if (row < 0) {
    transfers.EndOfWork();
    return -1;
  }
  const std::string id = SubItemOf(model->Row(row), TSubItem::kAuctionId);
  if (!AuctionIdNamesFile(id)) {
    // No page file can be named for it: a row without an end time.
    model->SetSubItem(row, TSubItem::kEndTime, std::string());
    transfers.EndOfWork();
    return row;
  }
  detailsInFlight = true;
  static const std::string fetching = Sj("を取得中");
  const bool started = transfers.StartTransferFirst(
      TSlot::ListThread, ItemPageUrl(id), false, QString::fromLatin1(id) + QStringLiteral(".html"),
      [this, list, rowKey, id](const TTransferOutcome&) {
        detailsInFlight = false;
        TListModel* m = lists.Model(list);
        if (const int r = m ? m->FindRowByKey(rowKey) : -1; r >= 0)
          refresh.ApplyItemPage(list, r, id);
        // Kept now: another page read before the wait ends would replace it.
        fetchedDetail = pages.ItemDetailRecord();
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
    if (!detailsInFlight || run.IsClosing()) loop.quit();
  });
  closing.start(200);
  waitLoop = &loop;
  if (detailsInFlight) loop.exec();
  waitLoop = nullptr;
  detailsInFlight = false;
  transfers.EndOfWork();
  return model->FindRowByKey(rowKey);
}

void TBidding::PlaceBid(TBidOrder order) {
  if (run.IsClosing()) return;
  // A reservation fired by the tick comes before a later one's armed timer.
  if (armed && (order.Scheduled || ShotYieldsTo(*armed))) armed->Disarm();
  if (queue.Offer(std::move(order))) StartBidPreview(*queue.InFlight());
}

bool TBidding::ArmBid(TBidOrder order, std::shared_ptr<TBidShot> shot) {
  if (run.IsClosing() || queue.InFlight() || queue.WaitingCount() > 0) return false;
  armed = std::move(shot);
  queue.Offer(std::move(order));
  StartBidPreview(*queue.InFlight());
  return true;
}

TBidRoad TBidding::Road() const {
  const TBidOrder* order = queue.InFlight();
  // A bid waiting on its timer is not under way yet: the quiet window opens
  // for it as for any waiting reservation.
  const bool waitsOnTimer = armed && armed->State() == TBidShot::TState::Armed;
  return {order && order->Scheduled && !waitsOnTimer, placeBidGone, queue.ScheduledWaiting()};
}

void TBidding::StartBidPreview(const TBidOrder& order) {
  placeBidGone = false;
  TSessionRecord& session = run.Session();
  session.BidItemID = order.AuctionId;
  session.BidAmount = order.Amount;
  // An answer of an earlier bid must never be read as this one's.
  QFile::remove(run.DataPath(kPreviewFile));
  static const std::string bidding = Sj("入札中");
  const std::string url = BidPreviewUrl(order.AuctionId, session.LoginID, order.Quantity,
                                        order.Amount, session.Password.View());
  if (armed) {
    // Nothing shown before its moment; the worker waits on the shot.
    std::shared_ptr<TBidShot> shot = armed;
    // Warm before its moment: the preview's host and the place-bid's.
    const std::vector<std::string> hosts{url, PlaceBidUrl(order.AuctionId, session.LoginID,
                                                          order.Amount, "0")};
    const auto turn = [shot, hosts](THttpThread& worker) {
      return shot->WaitForTurn([&worker] { return worker.Terminated(); },
                               [&worker, &hosts] { return worker.Warm(hosts); });
    };
    if (!transfers.StartTurnTransfer(
            TSlot::BidThread, url, kPreviewFile,
            [this](const TTransferOutcome& o) { BidPreviewDone(o); }, turn))
      EndAttempt();
    return;
  }
  transfers.EnterBusy();
  if (!transfers.StartTransfer(
          TSlot::BidThread, url, false, kPreviewFile,
          [this](const TTransferOutcome& o) { BidPreviewDone(o); }, bidding))
    EndAttempt();
}

void TBidding::BidPreviewDone(const TTransferOutcome& outcome) {
  const TBidOrder* order = queue.InFlight();
  // Stop means stop: a preview that was stopped sends no bid.
  if (order && !outcome.Stopped()) {
    const TSavedPage page = ReadSavedPage(run.DataPath(kPreviewFile));
    const std::optional<std::string> token =
        page.state == TSavedPage::Read ? ReadBidPreviewToken(page.text) : std::nullopt;
    if (token) {
      const std::optional<std::string> url = PlaceBidRequest(*order, run.Session().LoginID, *token);
      if (!url) {
        static const std::string tooLong = Sj("入札確認の値が長すぎるため、入札を中止しました");
        face.AddLog(tooLong);
      } else {
        QFile::remove(run.DataPath(kPlaceBidFile));
        static const std::string bidding = Sj("入札中");
        if (transfers.StartTransfer(
                TSlot::BidThread, *url, false, kPlaceBidFile,
                [this](const TTransferOutcome& o) { PlaceBidDone(o); }, bidding))
          return;
      }
    }
  }
  // The attempt ends here: no bid was placed, no result is recorded.
  transfers.EndOfWork();
  EndAttempt();
}

void TBidding::PlaceBidDone(const TTransferOutcome& outcome) {
  // Its answer is back, so the request went: the work the quiet window held
  // goes on, ahead of the bidding list's refresh below, which is not held.
  placeBidGone = true;
  transfers.ResumeQuietWork();
  transfers.EndOfWork();
  const TBidOrder order = queue.InFlight() ? *queue.InFlight() : TBidOrder{};
  bool success = false;
  // Removed before the request: a page here is this bid's answer.
  const TSavedPage page = ReadSavedPage(run.DataPath(kPlaceBidFile));
  if (page.state == TSavedPage::Read) {
    const PlaceBidResult result = ReadPlaceBidResult(page.text);
    const bool browse = run.Settings().BiddingOK;
    // Handed to the browser only as the page this run saved, in the user's own folder.
    if (result.apology && browse && IsOwnSavedPage(run.DataPath(kPlaceBidFile)))
      run.World().OpenWithShell(run.DataPath(kPlaceBidFile));
    success = result.highest;
    if (success && browse) browser.OpenInBrowser(ItemPageTemplate(), order.AuctionId);
  }
  notices.BidResult(success, order.RowKey, order.AuctionId, order.Amount);
  if (order.RowKey != 0 && reservationResults)
    reservationResults->RecordResult(order.RowKey, success);
  if (!outcome.Stopped()) refresh.RefreshBiddingAfterBid();
  EndAttempt();
}

void TBidding::EndAttempt() {
  armed.reset();
  // A start that cannot happen (the window closes) ends its attempt too.
  while (const std::optional<TBidOrder> next = queue.Finish()) {
    if (run.IsClosing()) continue;
    StartBidPreview(*next);
    break;
  }
  // Once the next bid is on its way (or none is left).
  transfers.ResumeQuietWork();
  if (!queue.InFlight() && RoadFree && !run.IsClosing()) RoadFree();
}

}  // namespace bw

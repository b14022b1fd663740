// Bidding now, and the two requests of every bid.
#include "engine/bidding/Bids.h"
#include "engine/bidding/BidFormRules.h"
#include "engine/bidding/ReservationRules.h"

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
#include "ground/CivilTime.h"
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
      notices(notices),
      record(s.run, s.face),
      early(s.run, s.face, s.lists, s.transfers),
      groups(s.run, s.face, s.lists, s.transfers, s.pages, notices) {
  // A reservation row's tooltip tells how its last attempt went.
  if (TListModel* model = lists.Model(ListIndex::Reservations))
    model->SetToolTipNote([this](const ListRow& row) {
      const TBidAttempt* last =
          record.History().LastOfReservation(SubItemOf(row, TReservationColumn::kAuctionId),
                                             SubItemOf(row, TReservationColumn::kTime));
      return last ? BidAttemptSummary(*last) : std::string();
    });
}

std::optional<TBidForm> TBidding::AskBid(TBidItemView item, const TBidForm& form) {
  if (const TBidAttempt* last = record.History().LastOfAuction(form.AuctionId))
    item.LastAttempt = BidAttemptSummary(*last);
  return face.AskBid(item, form);
}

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
      AskBid(ItemViewOfRow(TBiddingMode::BidNow, source, detail), form);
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
  if (order.Start.SteadyUs == 0)
    order.Start = TBidRecord::StartNow(run.World(), std::move(order.Start.Second));
  // A reservation fired by the tick comes before a later one's armed timer.
  if (armed && (order.Scheduled || ShotYieldsTo(*armed))) armed->Disarm();
  if (queue.Offer(std::move(order))) StartBidPreview(*queue.InFlight());
}

bool TBidding::ArmBid(TBidOrder order, std::shared_ptr<TBidShot> shot, std::int64_t secondsLeft) {
  if (run.IsClosing() || queue.InFlight() || queue.WaitingCount() > 0) return false;
  // Two stages: armed once its early preview is back (with its token, or
  // without, to go in one stage), or when it has none to wait for.
  if (const int lead = run.Settings().PreviewLead; lead > 0) {
    if (early.Pending(order.RowKey)) return false;
    if (!early.Has(order.RowKey) && secondsLeft > lead) return false;
  }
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
  return {order && order->Scheduled && !waitsOnTimer, placeBidGone, queue.ScheduledWaiting(),
          run.Settings().PreviewLead, early.AnyInFlight()};
}

void TBidding::StartBidPreview(const TBidOrder& order) {
  placeBidGone = false;
  TSessionRecord& session = run.Session();
  session.BidItemID = order.AuctionId;
  session.BidAmount = order.Amount;
  // Two stages: its preview went ahead, so only the place-bid goes now.
  if (const std::optional<TEarlyPreview> ahead = early.Take(order)) {
    stages = {true, ahead->SentMs, 0};
    // Its record has no preview moments: the preview went long before the second.
    attempt = TBidRecord::Begin(order.AuctionId, order.Amount, order.Start);
    // On its own timer nothing is shown before its moment.
    if (!ArmedAhead()) transfers.EnterBusy();
    if (std::string why; !StartPlaceBid(order, ahead->Token, why)) {
      transfers.EndOfWork();
      JudgeNoPlaceBid(attempt, TTransferOutcome{}, why);
      RecordAttempt();
      EndAttempt();
    }
    return;
  }
  stages = {false, CivilMillisecondsOf(run.World().Now()), 0};
  // An answer of an earlier bid must never be read as this one's.
  QFile::remove(run.DataPath(kPreviewFile));
  static const std::string bidding = Sj("入札中");
  const std::string url = BidPreviewUrl(order.AuctionId, session.LoginID, order.Quantity,
                                        order.Amount, session.Password.View());
  if (ArmedAhead()) {
    // Nothing shown before its moment; the worker waits on the shot, and
    // sends at the reservation's second (the record's moment of it).
    attempt = TBidRecord::Begin(order.AuctionId, order.Amount, order.Start);
    // Warm before its moment: the preview's host and the place-bid's.
    if (!transfers.StartTurnTransfer(
            TSlot::BidThread, url, kPreviewFile,
            [this](const TTransferOutcome& o) { BidPreviewDone(o); },
            ShotTurn({url, PlaceBidUrl(order.AuctionId, session.LoginID, order.Amount, "0")})))
      return EndAttempt();
    NoteBidMoment(attempt, kPreviewOut, order.Start.SteadyUs);
    return;
  }
  transfers.EnterBusy();
  // Taken as the request is handed to its worker.
  const std::int64_t out = SteadyMicros();
  if (!transfers.StartTransfer(
          TSlot::BidThread, url, false, kPreviewFile,
          [this](const TTransferOutcome& o) { BidPreviewDone(o); }, bidding))
    return EndAttempt();
  attempt = TBidRecord::Begin(order.AuctionId, order.Amount, order.Start);
  NoteBidMoment(attempt, kPreviewOut, out);
}

void TBidding::BidPreviewDone(const TTransferOutcome& outcome) {
  NoteBidMoment(attempt, kPreviewBack, SteadyMicros());
  const TBidOrder* order = queue.InFlight();
  std::string why;  // when no place-bid goes: why not, for the record
  // Stop means stop: a preview that was stopped sends no bid.
  if (order && !outcome.Stopped()) {
    const TSavedPage page = ReadSavedPage(run.DataPath(kPreviewFile));
    const std::optional<std::string> token =
        page.state == TSavedPage::Read ? ReadBidPreviewToken(page.text) : std::nullopt;
    if (token) {
      if (StartPlaceBid(*order, *token, why)) return;
    } else {
      why = PreviewRefusal(page.state == TSavedPage::Read ? &page.text : nullptr);
    }
  }
  // The attempt ends here: no bid was placed, and its row records no
  // result; the bid record keeps the attempt.
  transfers.EndOfWork();
  if (order) {
    JudgeNoPlaceBid(attempt, outcome, why);
    RecordAttempt();
  }
  EndAttempt();
}

bool TBidding::StartPlaceBid(const TBidOrder& order, const std::string& token, std::string& why) {
  const std::optional<std::string> url = PlaceBidRequest(order, run.Session().LoginID, token);
  if (!url) {
    static const std::string tooLong = Sj("入札確認の値が長すぎるため、入札を中止しました");
    face.AddLog(tooLong);
    why = tooLong;
    return false;
  }
  QFile::remove(run.DataPath(kPlaceBidFile));
  const auto done = [this](const TTransferOutcome& o) { PlaceBidDone(o); };
  if (ArmedAhead()) {
    // Two stages on its own timer: the place-bid alone waits for the second,
    // its host kept warm.
    stages.PlaceBidMs =
        CivilMillisecondsOf(run.World().Now()) + (order.Start.SteadyUs - SteadyMicros()) / 1000;
    if (!transfers.StartTurnTransfer(TSlot::BidThread, *url, kPlaceBidFile, done,
                                     ShotTurn({*url}))) {
      why = Sj("終了処理中のため入札しませんでした");
      return false;
    }
    NoteBidMoment(attempt, kPlaceBidOut, order.Start.SteadyUs);
    return true;
  }
  stages.PlaceBidMs = CivilMillisecondsOf(run.World().Now());
  static const std::string bidding = Sj("入札中");
  // Taken as the request is handed to its worker.
  const std::int64_t out = SteadyMicros();
  if (!transfers.StartTransfer(TSlot::BidThread, *url, false, kPlaceBidFile, done, bidding)) {
    why = Sj("終了処理中のため入札しませんでした");
    return false;
  }
  NoteBidMoment(attempt, kPlaceBidOut, out);
  return true;
}

bool TBidding::ArmedAhead() const { return armed && armed->State() == TBidShot::TState::Armed; }

std::function<bool(THttpThread&)> TBidding::ShotTurn(std::vector<std::string> hosts) const {
  return [shot = armed, hosts = std::move(hosts)](THttpThread& worker) {
    return shot->WaitForTurn([&worker] { return worker.Terminated(); },
                             [&worker, &hosts] { return worker.Warm(hosts); });
  };
}

void TBidding::PlaceBidDone(const TTransferOutcome& outcome) {
  NoteBidMoment(attempt, kPlaceBidBack, SteadyMicros());
  // Its answer is back, so the request went: the work the quiet window held
  // goes on, ahead of the bidding list's refresh below, which is not held.
  placeBidGone = true;
  transfers.ResumeQuietWork();
  transfers.EndOfWork();
  const TBidOrder order = queue.InFlight() ? *queue.InFlight() : TBidOrder{};
  bool success = false;
  // Removed before the request: a page here is this bid's answer.
  const TSavedPage page = ReadSavedPage(run.DataPath(kPlaceBidFile));
  // The result is said first: a browser that cannot open is said after it.
  JudgePlaceBid(attempt, outcome, page.state == TSavedPage::Read ? &page.text : nullptr);
  RecordAttempt();
  if (page.state == TSavedPage::Read) {
    const PlaceBidResult result = ReadPlaceBidResult(page.text);
    const bool browse = run.Settings().BiddingOK;
    // Handed to the browser only as the page this run saved, in the user's own folder.
    if (result.apology && browse && IsOwnSavedPage(run.DataPath(kPlaceBidFile)))
      browser.OpenPageFile(run.DataPath(kPlaceBidFile));
    success = result.highest;
    if (success && browse) browser.OpenInBrowser(ItemPageTemplate(), order.AuctionId);
  }
  if (order.Scheduled) face.AddLog(BidStagesLogLine(stages));
  notices.BidResult(success, order.RowKey, order.AuctionId, order.Amount);
  if (order.RowKey != 0 && reservationResults)
    reservationResults->RecordResult(order.RowKey, success);
  if (!outcome.Stopped()) refresh.RefreshBiddingAfterBid();
  EndAttempt();
}

void TBidding::RecordAttempt() {
  face.AddLog(BidResultLogLine(attempt));
  record.Append(attempt);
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

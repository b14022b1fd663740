// Scheduled bids, from the reserve command to the recorded result.
#include "engine/bidding/Reservations.h"
#include "engine/bidding/BidFormRules.h"

#include <QDateTime>

#include <algorithm>

#include "engine/bidding/BidRules.h"
#include "engine/bidding/Bids.h"
#include "engine/bidding/DesktopRules.h"
#include "engine/bidding/GroupRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/mail/Mail.h"
#include "engine/mail/MailRules.h"
#include "engine/readers/PageReader.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/TransferService.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

using C = TReservationColumn;
constexpr int kList = ListIndex::Reservations;

const std::string& Waiting() {
  static const std::string text = Sj("入札待ち");
  return text;
}

QString PagePath(const TRun& run, const std::string& auctionId) {
  return run.DataPath(QString::fromLatin1(auctionId) + QStringLiteral(".html"));
}

// The saved item page of an auction read into the detail record; false when
// it gives no end time (no page, or no end time recognised).
bool ReadItemPage(const TRun& run, TPageReader& pages, const std::string& auctionId) {
  return AuctionIdNamesFile(auctionId) && pages.ParseItemPage(PagePath(run, auctionId)) &&
         !pages.ItemDetailRecord().Rows[TItemDetail::kEndTime].empty();
}

void ShowNoEndTime(TFace& face) {
  static const std::string text = Sj("終了時刻が認識できません。");
  face.ShowMessage(text, TMessageIcon::Warning, TMessageButtons::Ok);
}

// Local civil seconds of a wall-clock time, as the reservation rules count.
std::int64_t CivilSeconds(const QDateTime& t) {
  return QDate(1970, 1, 1).daysTo(t.date()) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

}  // namespace

TReservations::TReservations(const TServices& s, TBidding& bidding, TMail& mail)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      pages(s.pages),
      bidding(bidding),
      mail(mail),
      timer(s.run, s.lists, bidding) {
  bidding.RoadFree = [this] { timer.Step(); };
  saveSoon.setSingleShot(true);
  saveSoon.setInterval(100);
  QObject::connect(&saveSoon, &QTimer::timeout, &saveSoon, [this] { Save(); });
}

std::optional<std::string> TReservations::ReservationTimeOf(const TBidForm& form) {
  const TLeadTime& lead = form.Lead;
  const auto t =
      ReservationTime(form.EndTime, run.World().Now().date().year(), lead.Hour, lead.Min, lead.Sec);
  if (!t) {
    static const std::string tail = Sj(" は正しい日付と時刻ではありません");
    face.ShowMessage("'" + form.EndTime + "'" + tail, TMessageIcon::Warning, TMessageButtons::Ok);
  }
  return t;
}

void TReservations::BidReserveClick() {
  const int list = face.ActiveListIndex();
  if (list != ListIndex::Watch && list != ListIndex::Bidding && list != ListIndex::Search) return;
  TListModel* model = lists.Model(list);
  int row = face.SelectedRow(list);
  if (!model || row < 0 || run.IsClosing()) return;
  const std::uint64_t key = model->Row(row).Key;

  face.SetPagesEnabled(false);
  // "(new)" or "-": the end time has not been read yet.
  if (SubItemOf(model->Row(row), TSubItem::kEndTime).size() < 6) {
    transfers.EnterBusy();
    row = bidding.FetchDetailsAndWait(list, key);
  }
  if (row < 0 || !ReadItemPage(run, pages, SubItemOf(model->Row(row), TSubItem::kAuctionId))) {
    if (row >= 0) ShowNoEndTime(face);
    face.SetPagesEnabled(true);
    return;
  }
  // Copied now: the dialog lets ticks and completions run.
  const ListRow source = model->Row(row);
  const TItemDetail detail = pages.ItemDetailRecord();
  TAppSettings& settings = run.Settings();

  TBidForm form;
  form.AuctionId = SubItemOf(source, TSubItem::kAuctionId);
  form.EndTime = detail.Rows[TItemDetail::kEndTime];
  form.Password = run.Session().Password.View();
  form.Lead = {settings.BiddingHour, settings.BiddingMin, settings.BiddingSec};
  TBidItemView view = ItemViewOfRow(TBiddingMode::NewReservation, source, detail);
  if (const TListModel* reservations = lists.Model(kList))
    AddGroupMembers(view, reservations->Rows(), form.EndTime, 0, CivilSeconds(run.World().Now()));

  const std::optional<TBidForm> typed = bidding.AskBid(view, form);
  const std::optional<std::string> time =
      typed && !run.IsClosing() ? ReservationTimeOf(*typed) : std::nullopt;
  if (time) {
    settings.BiddingHour = static_cast<std::int32_t>(typed->Lead.Hour);
    settings.BiddingMin = static_cast<std::int32_t>(typed->Lead.Min);
    settings.BiddingSec = static_cast<std::int32_t>(typed->Lead.Sec);
    if (TListModel* reservations = lists.Model(kList)) {
      ListRow row{source.Title,
                  {SubItemOf(source, TSubItem::kAuctionId), typed->EndTime, typed->Amount, *time,
                   Waiting(), typed->Quantity},
                  0};
      SetGroupOf(row.SubItems, typed->Group);
      reservations->AppendRow(std::move(row));
    }
    run.Session().Password = CutText(typed->Password.View(), kBidFieldLimit);
    Save();
  }
  face.SetPagesEnabled(true);
}

void TReservations::BidChangeClick() {
  TListModel* model = lists.Model(kList);
  const int row = face.SelectedRow(kList);
  if (!model || row < 0 || run.IsClosing()) return;
  const ListRow current = model->Row(row);
  if (!ReadItemPage(run, pages, SubItemOf(current, C::kAuctionId))) {
    ShowNoEndTime(face);
    return;
  }
  const TItemDetail detail = pages.ItemDetailRecord();
  TAppSettings& settings = run.Settings();

  TBidForm form;
  form.AuctionId = detail.Rows[TItemDetail::kAuctionId];
  form.EndTime = detail.Rows[TItemDetail::kEndTime];
  form.Amount = SubItemOf(current, C::kAmount);
  form.Password = run.Session().Password.View();
  const std::optional<TLeadTime> lead =
      LeadTimeOf(SubItemOf(current, C::kEndTime), SubItemOf(current, C::kTime),
                 run.World().Now().date().year());
  form.Lead =
      lead.value_or(TLeadTime{settings.BiddingHour, settings.BiddingMin, settings.BiddingSec});
  form.Group = SubItemOf(current, C::kGroup);
  TBidItemView view = ItemViewOfDetail(TBiddingMode::ChangedReservation, current.Title, detail);
  AddGroupMembers(view, model->Rows(), form.EndTime, current.Key, CivilSeconds(run.World().Now()));

  const std::optional<TBidForm> typed = bidding.AskBid(view, form);
  if (!typed || run.IsClosing()) return;
  const std::optional<std::string> time = ReservationTimeOf(*typed);
  if (!time) return;
  // The row may have moved or gone while the dialog was open.
  const int now = model->FindRowByKey(current.Key);
  if (now < 0) return;
  model->SetSubItem(now, C::kAmount, typed->Amount);
  model->SetSubItem(now, C::kTime, *time);
  model->SetSubItem(now, C::kState, Waiting());
  model->SetSubItem(now, C::kQuantity, typed->Quantity);
  // A row that never had a group is written as before.
  if (!typed->Group.empty() || model->Row(now).SubItems.size() > C::kGroup)
    model->SetSubItem(now, C::kGroup, typed->Group);
  // Armed again: a bid of its earlier arming no longer writes over the new state.
  timer.Disarm(current.Key);
  bidding.Forget(current.Key);
  run.Session().Password = CutText(typed->Password.View(), kBidFieldLimit);
  Save();
}

void TReservations::BidCancelClick() {
  TListModel* model = lists.Model(kList);
  if (!model) return;
  std::vector<int> rows = face.SelectedRows(kList);
  if (rows.empty()) return;
  // From the bottom, so each position still names its row.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= model->RowCount()) continue;
    // A bid in flight for it goes on, but records nothing.
    timer.Disarm(model->Row(*it).Key);
    bidding.Forget(model->Row(*it).Key);
    model->RemoveRows(*it, 1);
  }
  Save();
}

void TReservations::FireDueReservation(std::string_view clockText) {
  if (TriggerSeen) TriggerSeen(clockText);
  TListModel* model = lists.Model(kList);
  if (!model || run.IsClosing()) return;
  // Only a second some row waits for is looked for among the rows.
  if (const TKeepAwakeIndex* index = timer.Index()) {
    const auto second = NearestClockSeconds(clockText, CivilSecondsOf(run.World().Now()));
    // The early previews and the groups' reads still look at every second.
    if (second && index->NextWaiting(*second) != second) return bidding.SecondLookedAt(clockText);
  }
  const std::vector<int> due =
      DueReservationRows(model->Rows(), {std::string(clockText)}, Waiting());
  if (due.empty()) return bidding.SecondLookedAt(clockText);
  static const std::string firing = Sj("入札中");
  // Members of a group whose earlier members decide against them do not fire.
  const TGroupSift sift = bidding.Groups().Sift(due);
  std::vector<TBidOrder> orders;
  for (int row : sift.Fire) {
    const ListRow& r = model->Row(row);
    // Its own timer's thread sends (or has sent) it.
    if (timer.TakeForTick(r.Key)) continue;
    orders.push_back(MakeBidOrder(SubItemOf(r, C::kAuctionId), SubItemOf(r, C::kAmount),
                                  QuantityOf(SubItemOf(r, C::kQuantity)), r.Key));
    orders.back().Start.Second = std::string(clockText);
  }
  // The first bid goes out before the rows change: whatever follows a change
  // of the list (the views, the sleep lock's look over every row) must not
  // stand between the second and its request.
  for (TBidOrder& order : orders) bidding.PlaceBid(std::move(order));
  for (int row : sift.Fire) model->SetSubItem(row, C::kState, firing);
  bidding.Groups().Apply(sift);
  saveSoon.start();
  bidding.SecondLookedAt(clockText);
}

void TReservations::RecordResult(std::uint64_t rowKey, bool success) {
  TListModel* model = lists.Model(kList);
  const int row = model ? model->FindRowByKey(rowKey) : -1;
  // A row deleted meanwhile gets no result and no mail.
  if (row < 0) return;
  static const std::string won = Sj("入札成功"), lost = Sj("入札失敗");
  model->SetSubItem(row, C::kState, success ? won : lost);
  Save();
  if (run.Settings().BidResultMail) {
    const ListRow copy = model->Row(row);
    mail.SendItemMail(copy, success ? BidSucceededMailMessage : BidFailedMailMessage);
  }
}

bool TReservations::CredentialsWanted() const {
  const TSessionRecord& session = run.Session();
  return (session.LoginID.empty() || session.Password.empty()) && AnyWaitingAhead();
}

void TReservations::StartupCredentialsPrompt() {
  if (!CredentialsWanted()) return;
  const std::optional<TLoginForm> typed = face.AskLogin({});
  if (!typed) return;
  // A longer entry is not taken: cut, it would be another ID or password.
  TSessionRecord& session = run.Session();
  if (typed->LoginID.size() <= kBidFieldLimit) session.LoginID = typed->LoginID;
  if (typed->Password.size() <= kBidFieldLimit) session.Password = typed->Password.View();
}

bool TReservations::AnyWaitingAhead() const {
  const TListModel* model = lists.Model(kList);
  return model && AnyReservationWaiting(model->Rows(), Waiting(), CivilSeconds(run.World().Now()));
}

void TReservations::Save() {
  saveSoon.stop();
  lists.SaveListFile(kList);
}

}  // namespace bw

// Groups of reservations: the reads ahead, and the states of members that
// do not fire.
#include "engine/bidding/Groups.h"

#include "engine/desktop/DesktopNotices.h"
#include "engine/readers/PageReader.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

using C = TReservationColumn;
constexpr int kList = ListIndex::Reservations;
// An item page that showed the auction still running (extended) is asked again after this.
constexpr std::int64_t kReadAgainS = 30;

}  // namespace

TGroups::TGroups(TRun& run, TFace& face, TListStore& lists, TTransferService& transfers,
                 TPageReader& pages, TDesktopNotices& notices)
    : run(run), face(face), lists(lists), transfers(transfers), pages(pages), notices(notices) {}

TGroupSift TGroups::Sift(const std::vector<int>& due) const {
  const TListModel* model = lists.Model(kList);
  // Without a list no group can be judged, and all due rows go to Fire.
  if (!model) return {due, {}, {}};
  return SiftDueRows(model->Rows(), due, known, CivilSecondsOf(run.World().Now()));
}

void TGroups::Apply(const TGroupSift& sift) {
  TListModel* model = lists.Model(kList);
  if (!model) return;
  // The held rows' states first, then their log lines and notices.
  std::vector<ListRow> held;
  // The rows are copied after their state is set, so the log and notices below no longer depend on
  // list positions.
  for (int row : sift.Held) {
    model->SetSubItem(row, C::kState, GroupHeldState());
    held.push_back(model->Row(row));
  }
  // Closes the whole group, members not yet due included. A second due row of the same group then
  // finds nobody waiting, so nothing is logged twice.
  for (int row : sift.GroupWon) CloseGroup(GroupOf(model->Row(row)));
  static const std::string heldText =
      Sj("グループの先の予約の結果がまだわからないため、入札しませんでした（グループ保留）: ");
  for (const ListRow& r : held) {
    face.AddLog(heldText + r.Title);
    notices.Show(TNotice::GroupHeld, r.Title, SubItemOf(r, C::kAuctionId));
  }
}

void TGroups::ReadAhead() {
  TListModel* model = lists.Model(kList);
  // No read starts while the quiet window is open; the needed IDs are worked out afresh at the
  // next call.
  if (!model || run.IsClosing() || transfers.QuietWindowOpen()) return;
  const std::int64_t now = CivilSecondsOf(run.World().Now());
  const std::vector<std::string> ids = MembersToRead(model->Rows(), known, now);
  if (ids.empty()) return;
  const TListModel* won = lists.Model(ListIndex::Won);
  for (const std::string& id : ids) {
    // An auction already in the won list needs no request: its win is learnt on the spot, which
    // closes the group.
    if (won && std::any_of(won->Rows().begin(), won->Rows().end(), [&](const ListRow& r) {
          return SubItemOf(r, TSubItem::kAuctionId) == id;
        })) {
      Learn(id, TMemberFate::Won);
      continue;
    }
    // The ID becomes part of a file name and must be fit for one. An ID in `reading` has its page
    // under way already.
    if (!AuctionIdNamesFile(id) || reading.count(id)) continue;
    if (const auto last = lastRead.find(id);
        last != lastRead.end() && now - last->second < kReadAgainS)
      continue;
    // Noted before the start is tried, so a refused transfer waits too: after an attempt at 1000
    // the next comes at 1030 at the earliest.
    lastRead[id] = now;
    reading.insert(id);
    static const std::string text = Sj("グループの先の予約の結果を確認中");
    // The callback keeps its own copy of the ID, as the loop's list is gone by the time a later
    // answer arrives. When no transfer starts, the ID is taken out of `reading`, or it would never
    // be asked for again.
    if (!transfers.StartQuietTransfer(
            TSlot::ListThread, ItemPageUrl(id), false,
            QString::fromLatin1(id) + QStringLiteral(".html"),
            [this, id](const TTransferOutcome&) { ItemPageDone(id); }, text))
      reading.erase(id);
  }
}

void TGroups::ItemPageDone(const std::string& auctionId) {
  reading.erase(auctionId);
  const QString path = run.DataPath(QString::fromLatin1(auctionId) + QStringLiteral(".html"));
  // A page that cannot be parsed teaches nothing; the member stays undecided and ReadAhead asks
  // again.
  if (!pages.ParseItemPage(path)) return;
  // The record belongs to the page reader, so it is used right after the parse that filled it.
  const TItemDetail& detail = pages.ItemDetailRecord();
  if (const auto fate = FateOfItemPage(detail.Rows[TItemDetail::kTimeLeft],
                                       detail.Rows[TItemDetail::kBidder], run.Session().LoginID))
    Learn(auctionId, *fate);
}

void TGroups::Learn(const std::string& auctionId, TMemberFate fate) {
  known[auctionId] = fate;
  // A loss only needs storing: the next Sift finds it in `known` and no longer holds later members
  // back for it. A win changes rows at once.
  if (fate != TMemberFate::Won) return;
  TListModel* model = lists.Model(kList);
  if (!model) return;
  // The group numbers are gathered first because CloseGroup changes rows of the list being walked.
  // The set closes each group once, though the auction may stand in several rows.
  std::set<int> groups;
  for (const ListRow& r : model->Rows())
    if (SubItemOf(r, C::kAuctionId) == auctionId && GroupOf(r)) groups.insert(GroupOf(r));
  for (int group : groups) CloseGroup(group);
  // Saved once after all groups are closed, since CloseGroup itself does not write the file.
  lists.SaveListFile(kList);
}

void TGroups::CloseGroup(int group) {
  TListModel* model = lists.Model(kList);
  if (!model) return;
  static const std::string text = Sj("グループの予約が落札されたため、残りの予約は入札しません: ");
  // The positions are fixed before any state changes, and setting a state moves no row, so they
  // hold through the loop. A member whose bid is already firing is not among them and keeps its
  // state.
  for (int row : WaitingMembers(model->Rows(), group)) {
    model->SetSubItem(row, C::kState, GroupWonState());
    face.AddLog(text + model->Row(row).Title);
  }
}

}  // namespace bw

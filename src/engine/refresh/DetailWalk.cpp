// The item-detail walk: the item page of every watch-list row, then of every
// bidding-list row, one at a time, and the single-row fetch of "詳細を更新する".
#include "engine/readers/ItemPage.h"
#include "engine/readers/PageReader.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListFile.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

#include <cstdint>
#include <vector>

namespace bw {

namespace {

namespace L = ListIndex;

std::vector<std::uint64_t> KeysOf(const TListStore& lists, int list) {
  std::vector<std::uint64_t> keys;
  if (const TListModel* model = lists.Model(list))
    for (const ListRow& r : model->Rows()) keys.push_back(r.Key);
  return keys;
}

}  // namespace

void TRefreshCycle::DetailNewClick() {
  const int list = face.ActiveListIndex();
  // A reservation row has no item columns: the page's price, bidder and end
  // time would land on its end time, amount and state.
  if (list == L::Reservations) return;
  const int row = face.SelectedRow(list);
  if (row < 0) return;
  EndDetailWalk(state);
  ++state.ChainSerial;
  transfers.EnterBusy();
  if (!FetchItemDetail(list, row)) transfers.EndOfWork();
}

void TRefreshCycle::StartDetailWalk() {
  // Item pages need a signed-in user: the flags stay raised and the next
  // tick tries again, busy, until an ID is known or the user stops.
  if (run.Session().LoginID.empty()) {
    transfers.EndOfWork();
    return;
  }
  if (BeginDetailWalk(state, KeysOf(lists, L::Watch), KeysOf(lists, L::Bidding)))
    FetchWalkRow();
  else
    transfers.EndOfWork();
}

void TRefreshCycle::FetchWalkRow() {
  // Rows whose page cannot be fetched, and rows deleted since the walk
  // started, are passed over here, in a loop, so a long run of them never
  // nests.
  while (state.DetailWalkList >= 0) {
    const TListModel* model = lists.Model(state.DetailWalkList);
    const int row = model ? model->FindRowByKey(DetailWalkKey(state)) : -1;
    if (row >= 0 && FetchItemDetail(state.DetailWalkList, row)) return;
    if (!AdvanceDetailWalk(state)) break;
  }
  face.ShowProgress(0, 0);
  state.ListTransferActive = false;
  transfers.EndOfWork();
}

bool TRefreshCycle::FetchItemDetail(int list, int row) {
  TListModel* model = lists.Model(list);
  if (!model || row < 0 || row >= model->RowCount() || run.IsClosing()) return false;
  const ListRow& r = model->Row(row);
  const std::string id = r.SubItems.empty() ? std::string() : r.SubItems[TSubItem::kAuctionId];
  if (!AuctionIdNamesFile(id)) {
    // No page file can be named for it: it is a row without an end time.
    model->SetSubItem(row, TSubItem::kEndTime, std::string());
    return false;
  }
  const std::string endTime =
      r.SubItems.size() > TSubItem::kEndTime ? r.SubItems[TSubItem::kEndTime] : std::string();
  const bool useCache =
      DetailMayUseCache(state.DetailWalkList, run.Settings().CacheUse, run.ClockText(), endTime);
  state.DetailInFlight = true;
  state.DetailRowList = list;
  state.DetailRowKey = r.Key;
  state.DetailAuctionID = id;
  state.ListTransferActive = true;
  // The walk's rows done of its list's rows; a single row shows none.
  if (state.DetailWalkList == list)
    face.ShowProgress(state.DetailWalkRow,
                      static_cast<int>(
                          state.DetailWalkKeys[static_cast<std::size_t>(list)].size()));
  static const std::string fetching = Sj("を取得中");
  transfers.StartQuietTransfer(TSlot::ListThread, ItemPageUrl(id), useCache,
                               QString::fromLatin1(id) + QStringLiteral(".html"),
                               CarryChainSerial(&TRefreshCycle::ItemDetailDone),
                               r.Title + fetching);
  return true;
}

void TRefreshCycle::ApplyItemPage(int list, int row, std::string_view auctionId) {
  TListModel* model = lists.Model(list);
  if (!model || row < 0 || row >= model->RowCount()) return;
  // A failed transfer leaves the earlier saved page: it is read all the same.
  const bool read =
      pages.ParseItemPage(run.DataPath(QString::fromLatin1(auctionId) + QStringLiteral(".html")));
  if (!read) {
    model->SetSubItem(row, TSubItem::kEndTime, std::string());
  } else if (list != L::Search) {
    const ListRow& r = model->Row(row);
    const std::string listPrice =
        r.SubItems.size() > TSubItem::kPrice ? r.SubItems[TSubItem::kPrice] : std::string();
    const auto& rows = pages.ItemDetailRecord().Rows;
    // Compared as amounts: "980 円" is less than "1,200 円".
    if (TakesPagePrice(ParsePriceText(listPrice), ParsePriceText(rows[TItemDetail::kPrice]))) {
      model->SetSubItem(row, TSubItem::kPrice, rows[TItemDetail::kPrice]);
      if (list != L::Won) model->SetSubItem(row, TSubItem::kBidder, rows[TItemDetail::kBidder]);
    }
    model->SetSubItem(row, TSubItem::kEndTime, rows[TItemDetail::kEndTime]);
  }
}

void TRefreshCycle::ItemDetailDone(const TTransferOutcome&) {
  // The row, the walk and ListTransferActive now belong to a newer refresh.
  if (state.Superseded()) return;
  const int list = state.DetailRowList;
  TListModel* model = lists.Model(list);
  // The row is found again by its key: it may have moved or gone meanwhile.
  const int row = model ? model->FindRowByKey(state.DetailRowKey) : -1;
  state.DetailRowList = -1;
  state.DetailRowKey = 0;
  if (row >= 0) ApplyItemPage(list, row, state.DetailAuctionID);
  state.DetailInFlight = false;

  if (AdvanceDetailWalk(state)) {
    FetchWalkRow();
    return;
  }
  face.ShowProgress(0, 0);
  state.ListTransferActive = false;
  transfers.EndOfWork();
}

}  // namespace bw

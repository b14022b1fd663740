// The item-detail walk: the item page of every watch-list row, then of every
// bidding-list row, one at a time, and the single-row fetch of "詳細を更新する".
#include <QTreeView>

#include "app/ListFile.h"
#include "app/ListModel.h"
#include "app/Main.h"
#include "app/SjisText.h"
#include "operations/RefreshRules.h"
#include "readers/ItemPage.h"
#include "transfer/Endpoints.h"

namespace bw {

namespace {

constexpr int kWatch = 0, kBidding = 1, kWon = 3, kSearch = 5, kReservations = 6;

// The selected row of a list view, or -1.
int SelectedRow(const QTreeView* view) {
  if (!view || !view->selectionModel()) return -1;
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  if (!rows.isEmpty()) return rows.front().row();
  const QModelIndex current = view->currentIndex();
  return current.isValid() && view->selectionModel()->isSelected(current) ? current.row() : -1;
}

}  // namespace

void TMainForm::DetailNewClick() {
  const int list = ActiveListIndex();
  // A reservation row has no item columns: the page's price, bidder and end
  // time would land on its end time, amount and state.
  if (list == kReservations) return;
  const int row = SelectedRow(ListViewByIndex(list));
  if (row < 0) return;
  Refresh.DetailWalkList = -1;
  ++Refresh.ChainSerial;
  EnterBusy();
  if (!FetchItemDetail(list, row)) EndOfWork();
}


void TMainForm::StartDetailWalk() {
  // Item pages need a signed-in user: the flags stay raised and the next
  // tick tries again, busy, until an ID is known or the user stops.
  if (LoginID.empty()) {
    EndOfWork();
    return;
  }
  const TListModel* watch = ListModel(kWatch);
  const TListModel* bidding = ListModel(kBidding);
  if (BeginDetailWalk(Refresh, watch ? watch->RowCount() : 0, bidding ? bidding->RowCount() : 0))
    FetchWalkRow();
  else
    EndOfWork();
}

void TMainForm::FetchWalkRow() {
  // Rows whose page cannot be fetched are passed over here, in a loop, so a
  // long run of them never nests.
  while (Refresh.DetailWalkList >= 0) {
    if (FetchItemDetail(Refresh.DetailWalkList, Refresh.DetailWalkRow)) return;
    const TListModel* watch = ListModel(kWatch);
    const TListModel* bidding = ListModel(kBidding);
    if (!AdvanceDetailWalk(Refresh, watch ? watch->RowCount() : 0,
                           bidding ? bidding->RowCount() : 0))
      break;
  }
  Refresh.ListTransferActive = false;
  EndOfWork();
}

bool TMainForm::FetchItemDetail(int list, int row) {
  TListModel* model = ListModel(list);
  if (!model || row < 0 || row >= model->RowCount() || Closing) return false;
  const ListRow& r = model->Row(row);
  const std::string id = r.SubItems.empty() ? std::string() : r.SubItems[0];
  if (!AuctionIdNamesFile(id)) {
    // No page file can be named for it: it is a row without an end time.
    model->SetSubItem(row, 4, std::string());
    return false;
  }
  const std::string endTime = r.SubItems.size() > 4 ? r.SubItems[4] : std::string();
  const bool useCache = DetailMayUseCache(Refresh.DetailWalkList, AppSettings.CacheUse,
                                          Refresh.ClockText, endTime);
  Refresh.DetailInFlight = true;
  Refresh.DetailRowList = list;
  Refresh.DetailRowKey = r.Key;
  Refresh.DetailAuctionID = id;
  Refresh.ListTransferActive = true;
  static const std::string fetching = Sj("を取得中");
  StartTransfer(ListThread, ItemPageUrl(id), useCache,
                QString::fromLatin1(id) + QStringLiteral(".html"),
                CarryChainSerial([this] { ItemDetailDone(); }), r.Title + fetching);
  return true;
}

void TMainForm::ItemDetailDone() {
  ListThread = nullptr;
  // The row, the walk and ListTransferActive now belong to a newer refresh.
  if (Refresh.Superseded()) return;
  const int list = Refresh.DetailRowList;
  TListModel* model = ListModel(list);
  // The row is found again by its key: it may have moved or gone meanwhile.
  const int row = model ? model->FindRowByKey(Refresh.DetailRowKey) : -1;
  Refresh.DetailRowList = -1;
  Refresh.DetailRowKey = 0;
  if (row >= 0) {
    const bool read = ParseItemPage(DataFolder + QStringLiteral("/") +
                                    QString::fromLatin1(Refresh.DetailAuctionID) +
                                    QStringLiteral(".html"));
    if (!read) {
      model->SetSubItem(row, 4, std::string());
    } else if (list != kSearch) {
      const ListRow& r = model->Row(row);
      const std::string listPrice = r.SubItems.size() > 1 ? r.SubItems[1] : std::string();
      const auto& rows = ItemDetail.Rows;
      // Compared as amounts: "980 円" is less than "1,200 円".
      if (TakesPagePrice(ParsePriceText(listPrice), ParsePriceText(rows[TItemDetail::kPrice]))) {
        model->SetSubItem(row, 1, rows[TItemDetail::kPrice]);
        if (list != kWon) model->SetSubItem(row, 2, rows[TItemDetail::kBidder]);
      }
      model->SetSubItem(row, 4, rows[TItemDetail::kEndTime]);
    }
  }
  Refresh.DetailInFlight = false;

  const TListModel* watch = ListModel(kWatch);
  const TListModel* bidding = ListModel(kBidding);
  if (AdvanceDetailWalk(Refresh, watch ? watch->RowCount() : 0, bidding ? bidding->RowCount() : 0)) {
    FetchWalkRow();
    return;
  }
  Refresh.ListTransferActive = false;
  EndOfWork();
}

}  // namespace bw

/*
 * Turns clicks on list rows into requests that change the watch list. The handlers take auction
 * IDs from the list models; both removal handlers go through RemoveFromWatchList, while adding
 * starts its request directly. A request starts only when the run is not closing and WatchThread
 * is free; otherwise the click is dropped, not queued.
 */
#include "engine/watch/WatchListEdit.h"

#include "engine/ratings/Ratings.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "engine/watch/WatchEditRules.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

namespace bw {

void TWatchListEdit::RememberClick() {
  const TListModel* model = lists.Model(ListIndex::Search);
  const int row = face.SelectedRow(ListIndex::Search);
  if (!model || row < 0 || row >= model->RowCount() || model->Row(row).SubItems.empty()) return;
  const std::string id = model->Row(row).SubItems[0];
  if (run.IsClosing() || !transfers.SlotFree(TSlot::WatchThread)) return;
  static const std::string text = Sj("ウォッチリストに追加中");
  // The answer is the watch list itself, never the closed one.
  refresh.StartWatchListEdit(WatchAddUrl(id), false, text);
  transfers.EnterBusy();
}

void TWatchListEdit::ForgetClick() {
  // Runs before the tab is checked, so ratings stop even when nothing is removed.
  ratings.Stop();
  const int list = face.ActiveListIndex();
  if (list != ListIndex::Watch && list != ListIndex::ClosedWatch) return;
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  if (!model || row < 0 || row >= model->RowCount() || model->Row(row).SubItems.empty()) return;
  RemoveFromWatchList(RemovalList({model->Row(row).SubItems[0]}), list == ListIndex::ClosedWatch);
}

void TWatchListEdit::ClosedDeleteClick() {
  const TListModel* model = lists.Model(ListIndex::ClosedWatch);
  if (!model) return;
  const auto ids = EndedAuctionIds(model->Rows());
  // An empty ID list would still send a request, one that names no auction.
  if (ids.empty()) return;
  RemoveFromWatchList(RemovalList(ids), true);
}

void TWatchListEdit::RemoveFromWatchList(const std::string& removalList, bool closedList) {
  // One value picks both the URL and the list the answer is read into, so the two cannot disagree.
  const bool closed = closedList || refresh.State().WatchClosedView;
  const auto url = WatchRemoveUrl(removalList, closed);
  // Checked before the slot, so the user sees this message even while another watch transfer runs.
  if (!url) {
    static const std::string tooMany = Sj("項目が多すぎます。");
    face.ShowMessage(tooMany, TMessageIcon::Warning, TMessageButtons::Ok);
    return;
  }
  if (run.IsClosing() || !transfers.SlotFree(TSlot::WatchThread)) return;
  transfers.EnterBusy();
  static const std::string text = Sj("ウォッチリストから削除中");
  refresh.StartWatchListEdit(*url, closed, text);
}

TLumpMenuStates TWatchListEdit::LumpClick() const { return LumpMenuStates(face.ActiveListIndex()); }

}  // namespace bw

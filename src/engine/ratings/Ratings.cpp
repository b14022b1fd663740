// Ratings and feedback. One feedback page at a time in ValueThread; a batch
// starts its next row from the completion of the one before.
#include "engine/ratings/Ratings.h"

#include <QAction>

#include "engine/ratings/RatingRules.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "ground/ListModel.h"
#include "ground/QtFiles.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

bool IsRatingList(int list) { return list == ListIndex::Won || list == ListIndex::Closed; }

const std::string& SubItem(const ListRow& row, std::size_t sub) {
  static const std::string empty;
  return sub < row.SubItems.size() ? row.SubItems[sub] : empty;
}

}  // namespace

TRatings::TRatings(TOperationHost& host) : host(host) {}

void TRatings::Attach(QAction* valueGet, QAction* lumpValue) {
  ValueGet = valueGet;
  LumpValue = lumpValue;
}

void TRatings::Enable(QAction* action, bool on) {
  if (action) action->setEnabled(on);
}

void TRatings::ValueGetClick() {
  const int list = host.ActiveListIndex();
  if (!IsRatingList(list) || host.IsClosing() || host.SlotBusy(TSlot::ValueThread)) return;
  Enable(ValueGet, false);
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
  if (!FetchRating(list, host.SelectedRow(list))) Enable(ValueGet, true);
}

void TRatings::LumpValueClick() {
  const int list = host.ActiveListIndex();
  if (!IsRatingList(list) || host.IsClosing() || host.SlotBusy(TSlot::ValueThread)) return;
  const TListModel* model = host.ListModel(list);
  if (!model) return;
  Enable(LumpValue, false);
  state.RatingBatchList = list;
  state.RatingBatchIndex = 0;
  state.RatingBatchIDs.clear();
  for (const ListRow& row : model->Rows()) state.RatingBatchIDs.push_back(SubItem(row, 0));
  // An empty list, or none of its rows with a page to fetch: the batch is over.
  state.RatingBatchIndex = -1;
  if (!FetchNextOfBatch()) EndBatch();
}

bool TRatings::FetchNextOfBatch() {
  const TListModel* model = host.ListModel(state.RatingBatchList);
  if (!model) return false;
  const int total = static_cast<int>(state.RatingBatchIDs.size());
  while (++state.RatingBatchIndex < total) {
    host.ShowProgress(state.RatingBatchIndex, total);
    const int row =
        model->FindRowById(state.RatingBatchIDs[static_cast<std::size_t>(state.RatingBatchIndex)]);
    if (row >= 0 && FetchRating(state.RatingBatchList, row)) return true;
  }
  return false;
}

bool TRatings::FetchRating(int list, int row) {
  const TListModel* model = host.ListModel(list);
  if (!model || row < 0 || row >= model->RowCount()) return false;
  const ListRow& r = model->Row(row);
  const std::string& id = SubItem(r, 0);
  const std::optional<std::string> url = RatingPageUrl(SubItem(r, 2), id);
  const std::optional<std::string> file = RatingFileName(id);
  if (!url || !file) {
    // An ID that names no file of the data folder has no page to keep; an
    // address past its limit would ask for another party's page.
    static const std::string refused = Sj("評価を取得できません: ");
    host.AddLog(refused + id);
    return false;
  }
  host.EnterBusy();
  state.RatingRowList = list;
  state.RatingRowKey = r.Key;
  state.RatingRowID = id;
  state.RatingFile = host.DataPath(QString::fromLatin1(*file));
  // Only a batch keeps a page already saved; a single fetch always asks again.
  const bool useCache = state.RatingBatchList >= 0 && host.Settings().CacheUse;
  static const std::string text = Sj("評価を取得中");
  if (!host.StartQuietTransfer(
          TSlot::ValueThread, *url, useCache, QString::fromLatin1(*file),
          [this](const TTransferOutcome& o) { RatingDone(o); }, text)) {
    state.RatingRowList = -1;
    host.EndOfWork();
    return false;
  }
  return true;
}

void TRatings::RatingDone(const TTransferOutcome&) {
  const std::string rating = ReadRating(state.RatingFile);
  if (TListModel* model = host.ListModel(state.RatingRowList)) {
    int row = model->FindRowByKey(state.RatingRowKey);
    if (row < 0) row = model->FindRowById(state.RatingRowID);
    if (row >= 0) model->SetSubItem(row, 3, rating);
  }
  state.RatingRowList = -1;
  state.RatingRowKey = 0;
  state.RatingRowID.clear();
  // A failed page leaves the older one, if any: the batch goes on all the same.
  if (IsRatingList(state.RatingBatchList) && !host.IsClosing()) {
    if (FetchNextOfBatch()) return;  // the busy state stays
  }
  if (state.RatingBatchList >= 0 || state.RatingBatchIndex >= 0) EndBatch();
  Enable(LumpValue, true);
  Enable(ValueGet, true);
  host.EndOfWork();
}

void TRatings::EndBatch() {
  host.ShowProgress(0, 0);
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
  Enable(LumpValue, true);
}

void TRatings::Stop() {
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
}

void TRatings::GoValueClick() {
  const int list = host.ActiveListIndex();
  const TListModel* model = host.ListModel(list);
  const int row = host.SelectedRow(list);
  if (!IsRatingList(list) || !model || row < 0 || row >= model->RowCount()) return;
  const ListRow& r = model->Row(row);
  // The address is already on its group's host: an empty key moves it no more.
  if (const std::optional<std::string> url = RatingPageUrl(SubItem(r, 2), SubItem(r, 0)))
    host.OpenInBrowser(*url, {});
}

std::string TRatings::ReadRating(const QString& fileName) const {
  const TFileBytes file = ReadOwnFileBytes(fileName);
  if (file.State != TFileBytes::Read) return "-";
  return ReadRatingText(ConvertEucPage(file.Bytes));
}

}  // namespace bw

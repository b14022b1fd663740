// Ratings and feedback. One feedback page at a time in ValueThread; a batch
// starts its next row from the completion of the one before.
#include "engine/ratings/Ratings.h"

#include "engine/browser/BrowserPages.h"
#include "engine/ratings/RatingRules.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListIndex.h"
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

TRatings::TRatings(const TServices& s, TBrowserPages& browser)
    : run(s.run), face(s.face), lists(s.lists), transfers(s.transfers), browser(browser) {}

void TRatings::ValueGetClick() {
  const int list = face.ActiveListIndex();
  if (!IsRatingList(list) || run.IsClosing() || transfers.SlotBusy(TSlot::ValueThread)) return;
  face.EnableCommand(TCommand::ValueGet, false);
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
  if (!FetchRating(list, face.SelectedRow(list))) face.EnableCommand(TCommand::ValueGet, true);
}

void TRatings::LumpValueClick() {
  const int list = face.ActiveListIndex();
  if (!IsRatingList(list) || run.IsClosing() || transfers.SlotBusy(TSlot::ValueThread)) return;
  const TListModel* model = lists.Model(list);
  if (!model) return;
  face.EnableCommand(TCommand::LumpValue, false);
  state.RatingBatchList = list;
  state.RatingBatchIndex = 0;
  state.RatingBatchIDs.clear();
  for (const ListRow& row : model->Rows()) state.RatingBatchIDs.push_back(SubItem(row, 0));
  // An empty list, or none of its rows with a page to fetch: the batch is over.
  state.RatingBatchIndex = -1;
  if (!FetchNextOfBatch()) EndBatch();
}

bool TRatings::FetchNextOfBatch() {
  const TListModel* model = lists.Model(state.RatingBatchList);
  if (!model) return false;
  const int total = static_cast<int>(state.RatingBatchIDs.size());
  while (++state.RatingBatchIndex < total) {
    face.ShowProgress(state.RatingBatchIndex, total);
    const int row =
        model->FindRowById(state.RatingBatchIDs[static_cast<std::size_t>(state.RatingBatchIndex)]);
    if (row >= 0 && FetchRating(state.RatingBatchList, row)) return true;
  }
  return false;
}

bool TRatings::FetchRating(int list, int row) {
  const TListModel* model = lists.Model(list);
  if (!model || row < 0 || row >= model->RowCount()) return false;
  const ListRow& r = model->Row(row);
  const std::string& id = SubItem(r, 0);
  const std::optional<std::string> url = RatingPageUrl(SubItem(r, 2), id);
  const std::optional<std::string> file = RatingFileName(id);
  if (!url || !file) {
    // An ID that names no file of the data folder has no page to keep; an
    // address past its limit would ask for another party's page.
    static const std::string refused = Sj("評価を取得できません: ");
    face.AddLog(refused + id);
    return false;
  }
  transfers.EnterBusy();
  state.RatingRowList = list;
  state.RatingRowKey = r.Key;
  state.RatingRowID = id;
  state.RatingFile = run.DataPath(QString::fromLatin1(*file));
  // Only a batch keeps a page already saved; a single fetch always asks again.
  const bool useCache = state.RatingBatchList >= 0 && run.Settings().CacheUse;
  static const std::string text = Sj("評価を取得中");
  if (!transfers.StartQuietTransfer(
          TSlot::ValueThread, *url, useCache, QString::fromLatin1(*file),
          [this](const TTransferOutcome& o) { RatingDone(o); }, text)) {
    state.RatingRowList = -1;
    transfers.EndOfWork();
    return false;
  }
  return true;
}

void TRatings::RatingDone(const TTransferOutcome&) {
  const std::string rating = ReadRating(state.RatingFile);
  if (TListModel* model = lists.Model(state.RatingRowList)) {
    int row = model->FindRowByKey(state.RatingRowKey);
    if (row < 0) row = model->FindRowById(state.RatingRowID);
    if (row >= 0) model->SetSubItem(row, 3, rating);
  }
  state.RatingRowList = -1;
  state.RatingRowKey = 0;
  state.RatingRowID.clear();
  // A failed page leaves the older one, if any: the batch goes on all the same.
  if (IsRatingList(state.RatingBatchList) && !run.IsClosing()) {
    if (FetchNextOfBatch()) return;  // the busy state stays
  }
  if (state.RatingBatchList >= 0 || state.RatingBatchIndex >= 0) EndBatch();
  face.EnableCommand(TCommand::LumpValue, true);
  face.EnableCommand(TCommand::ValueGet, true);
  transfers.EndOfWork();
}

void TRatings::EndBatch() {
  face.ShowProgress(0, 0);
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
  face.EnableCommand(TCommand::LumpValue, true);
}

void TRatings::Stop() {
  state.RatingBatchList = -1;
  state.RatingBatchIndex = -1;
  state.RatingBatchIDs.clear();
}

void TRatings::GoValueClick() {
  const int list = face.ActiveListIndex();
  const TListModel* model = lists.Model(list);
  const int row = face.SelectedRow(list);
  if (!IsRatingList(list) || !model || row < 0 || row >= model->RowCount()) return;
  const ListRow& r = model->Row(row);
  // The address is already on its group's host: an empty key moves it no more.
  if (const std::optional<std::string> url = RatingPageUrl(SubItem(r, 2), SubItem(r, 0)))
    browser.OpenInBrowser(*url, {});
}

std::string TRatings::ReadRating(const QString& fileName) const {
  const TFileBytes file = ReadOwnFileBytes(fileName);
  if (file.State != TFileBytes::Read) return "-";
  return ReadRatingText(ConvertEucPage(file.Bytes));
}

}  // namespace bw

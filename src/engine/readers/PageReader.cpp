// Saved pages into the run: the saved page is read here, the pure reader
// cuts it, and the results go to the lists, the session record, the log and
// the caption.
#include "engine/readers/PageReader.h"

#include <QFile>

#include <algorithm>
#include <optional>

#include "engine/readers/EucText.h"
#include "engine/readers/SavedPage.h"
#include "engine/readers/StatusPage.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/ListRow.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {

TPageReader::TPageReader(TRun& run, TListStore& lists, TFace& face)
    : run(run), lists(lists), face(face) {}

// The rows change only once the page has parsed as a list or as an empty one, so a missing,
// unreadable or broken page leaves the list as it was. The signed-in ID and the link are taken
// before that is decided.
bool TPageReader::ReadStatusPage(const QString& fileName, int mode, bool append,
                                 std::string& nextPageLink, std::vector<ListRow>* replaced) {
  static const std::string kReading = Sj("受信データを解析中");
  static const std::string kBroken = Sj("ファイルに異常があります");
  static const std::string kNoItems = Sj("項目がありません");
  static const std::string kDone = Sj("解析が終了しました");

  face.AddLog(kReading);
  // Cleared ahead of the early returns, so a failed read cannot hand the caller the link of an
  // earlier page.
  nextPageLink.clear();
  // The reservation list (6) is never filled from a page.
  TListModel* list = mode == ListIndex::Reservations ? nullptr : lists.Model(mode);
  if (!list) return false;

  const TSavedPage page = ReadSavedPage(run.DataPath(fileName));
  // A page that is not there ends the read without a further log line; one that exists but cannot
  // be read is logged as broken.
  if (page.state == TSavedPage::Missing) return false;
  if (page.state == TSavedPage::Unreadable) {
    face.AddLog(kBroken);
    return false;
  }

  StatusPageResult result = bw::ParseStatusPage(page.text, mode);
  // A header that names nobody leaves the session's earlier ID in place.
  if (!result.signedInId.empty()) {
    run.Session().LoginID = result.signedInId;
    face.ShowSignedIn(run.Session().LoginID);
  }
  nextPageLink = std::move(result.nextPageLink);

  switch (result.outcome) {
    case StatusOutcome::Broken: face.AddLog(kBroken); return false;
    case StatusOutcome::NoItems:
      if (replaced)
        *replaced = list->TakeRows();
      else
        list->Clear();
      face.AddLog(kNoItems);
      return true;
    case StatusOutcome::ListRead: break;
  }
  // Without `append`, a list page that yielded no rows still empties the list here.
  if (!append) {
    if (replaced)
      *replaced = list->TakeRows();
    else
      list->Clear();
  }
  // One insertion for the whole page: the view redraws once.
  list->AppendRows(std::move(result.rows));
  face.AddLog(kDone);
  return true;
}

bool TPageReader::ParseItemPage(const QString& path) {
  itemDetail = TItemDetail{};
  const TSavedPage page = ReadSavedPage(path);
  if (page.state != TSavedPage::Read) return false;
  // The qualifier is needed: inside this class the plain name finds the member, not the pure
  // reader.
  ItemPageResult result = bw::ParseItemPage(page.text);
  // The record is filled even when no end time was found; the return value speaks for the end time
  // alone.
  itemDetail = std::move(result.detail);
  return result.endTimeRead;
}

void TPageReader::FillEndTimes(int listIndex, int fromRow) {
  TListModel* list = lists.Model(listIndex);
  // This test also guards the index into `endTimePages`, which has just two elements.
  if (!list || (listIndex != ListIndex::Watch && listIndex != ListIndex::Bidding)) return;
  TSavedPageMemo& pages = endTimePages[static_cast<std::size_t>(listIndex)];
  // Only a call from row 0 opens a pass. A call from row 50 after it joins the same pass, so the
  // pages of rows 0 to 49 are not forgotten at the next one.
  if (fromRow == 0) pages.NewPass();
  static const TSavedPageMemo::TReader endTime =
      [](const std::string& bytes) -> std::optional<std::string> {
    ItemPageResult result = bw::ParseItemPage(ConvertEucPage(bytes));
    // The memo keeps this nullopt too, so an unchanged page without an end time is not parsed
    // again.
    if (!result.endTimeRead) return std::nullopt;
    return std::move(result.detail.Rows[TItemDetail::kEndTime]);
  };
  for (int row = std::max(fromRow, 0); row < list->RowCount(); ++row) {
    const ListRow& r = list->Row(row);
    if (r.SubItems.empty() || !AuctionIdNamesFile(r.SubItems[TSubItem::kAuctionId])) continue;
    // The ID becomes the file name, hence the check on it above.
    const QString path = run.DataPath(QString::fromLatin1(r.SubItems[TSubItem::kAuctionId]) +
                                      QStringLiteral(".html"));
    if (std::optional<std::string> end =
            pages.Value(QFile::encodeName(path).toStdString(), endTime))
      list->SetSubItem(row, TSubItem::kEndTime, std::move(*end));
  }
}

}  // namespace bw

// The window's side of the page readers: the saved page is read here, the
// pure reader cuts it, and the results go to the lists, the log and the
// caption.
#include <QFile>
#include <QString>

#include <algorithm>
#include <optional>

#include "engine/readers/EucText.h"
#include "engine/readers/SavedPage.h"
#include "engine/readers/StatusPage.h"
#include "engine/refresh/RefreshRules.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"
#include "window/Main.h"

namespace bw {

// Returns true for a page with rows and for one that lists no items. Every false return leaves the
// list, `replaced` and AppendFlag as they were. When `replaced` is given, it receives the old rows
// instead of having them cleared, and an append that reads rows leaves it untouched.
bool TMainForm::ParseStatusPage(const QString& fileName, int mode, std::string& nextPageLink,
                                std::vector<ListRow>* replaced) {
  static const std::string kReading = Sj("受信データを解析中");
  static const std::string kBroken = Sj("ファイルに異常があります");
  static const std::string kNoItems = Sj("項目がありません");
  static const std::string kDone = Sj("解析が終了しました");

  AddLog(kReading);
  // Emptied before the early returns, so a missing or unreadable page can't leave the caller with
  // an earlier page's link.
  nextPageLink.clear();
  // The reservation list (6) is never filled from a page.
  TListModel* list = mode == ListIndex::Reservations ? nullptr : ListModel(mode);
  if (!list) return false;

  const TSavedPage page = ReadSavedPage(DataFolder + QStringLiteral("/") + fileName);
  if (page.state == TSavedPage::Missing) return false;
  if (page.state == TSavedPage::Unreadable) {
    AddLog(kBroken);
    return false;
  }

  // The bw:: is needed: inside this class the plain name finds the member, which hides the free
  // function.
  StatusPageResult result = bw::ParseStatusPage(page.text, mode);
  // Done before the outcome is checked, so a page that turns out broken or without items can still
  // update the login.
  if (!result.signedInId.empty()) {
    SessionRecord.LoginID = result.signedInId;
    ShowSignedIn(SessionRecord.LoginID);
  }
  nextPageLink = std::move(result.nextPageLink);

  switch (result.outcome) {
    case StatusOutcome::Broken: AddLog(kBroken); return false;
    case StatusOutcome::NoItems:
      // This case doesn't look at AppendFlag: a page without items empties the list even when an
      // append was asked for.
      AppendFlag = false;
      if (replaced)
        *replaced = list->TakeRows();
      else
        list->Clear();
      AddLog(kNoItems);
      return true;
    case StatusOutcome::ListRead: break;
  }
  if (!AppendFlag) {
    if (replaced)
      *replaced = list->TakeRows();
    else
      list->Clear();
  }
  // The flag serves one successful read; the next one replaces the rows unless it is set again.
  AppendFlag = false;
  // One insertion for the whole page: the view redraws once.
  list->AppendRows(std::move(result.rows));
  AddLog(kDone);
  return true;
}

bool TMainForm::ReadStatusPage(const QString& fileName, int mode, bool append,
                               std::string& nextPageLink, std::vector<ListRow>* replaced) {
  // ParseStatusPage clears the shared flag on success, so the value found here is put back
  // afterwards and another operation's pending append survives.
  const bool otherAppend = AppendFlag;
  AppendFlag = append;
  const bool read = ParseStatusPage(fileName, mode, nextPageLink, replaced);
  AppendFlag = otherAppend;
  return read;
}

bool TMainForm::ParseItemPage(const QString& path) {
  // Reset first, so a page that can't be read leaves empty details rather than the previous
  // item's. A page read without an end time still fills them, although the result is false.
  ItemDetail = TItemDetail{};
  const TSavedPage page = ReadSavedPage(path);
  if (page.state != TSavedPage::Read) return false;
  ItemPageResult result = bw::ParseItemPage(page.text);
  ItemDetail = std::move(result.detail);
  return result.endTimeRead;
}

void TMainForm::FillEndTimes(int listIndex, int fromRow) {
  TListModel* list = ListModel(listIndex);
  if (!list || (listIndex != ListIndex::Watch && listIndex != ListIndex::Bidding)) return;
  TSavedPageMemo& pages = EndTimePages[static_cast<std::size_t>(listIndex)];
  // Row 0 starts a new pass over the memo; a later start, such as row 50 after 50 rows are done,
  // continues the current one.
  if (fromRow == 0) pages.NewPass();
  static const TSavedPageMemo::TReader endTime =
      [](const std::string& bytes) -> std::optional<std::string> {
    ItemPageResult result = bw::ParseItemPage(ConvertEucPage(bytes));
    // With no end time found, the row keeps the text it already has.
    if (!result.endTimeRead) return std::nullopt;
    return std::move(result.detail.Rows[TItemDetail::kEndTime]);
  };
  for (int row = std::max(fromRow, 0); row < list->RowCount(); ++row) {
    const ListRow& r = list->Row(row);
    if (r.SubItems.empty() || !AuctionIdNamesFile(r.SubItems[TSubItem::kAuctionId])) continue;
    const QString path =
        DataPath(QString::fromLatin1(r.SubItems[TSubItem::kAuctionId]) + QStringLiteral(".html"));
    if (std::optional<std::string> end =
            pages.Value(QFile::encodeName(path).toStdString(), endTime))
      list->SetSubItem(row, TSubItem::kEndTime, std::move(*end));
  }
}

}  // namespace bw

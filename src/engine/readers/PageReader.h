#pragma once
// The saved pages of the data folder read into the run: a list page into its
// list (and the signed-in ID into the session record and the caption), an
// item page into the item detail record, the saved item pages' end times
// into the watch and bidding lists. The pure readers cut the bytes; this
// applies what they found, logging as it goes.
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "engine/readers/ItemPage.h"
#include "engine/readers/SavedPageMemo.h"

namespace bw {

class TFace;
class TListStore;
class TRun;
struct ListRow;

class TPageReader final {
public:
  TPageReader(TRun& run, TListStore& lists, TFace& face);
  TPageReader(const TPageReader&) = delete;
  TPageReader& operator=(const TPageReader&) = delete;

  // Reads the saved list page `fileName` into list `mode` (0-5, 7); `append`
  // adds to the rows already there. Writes the next-page link (empty when
  // none); true when the page was read as a list, also one with no items.
  // The rows a page replaces go to `replaced` (may be null) instead of being
  // freed.
  bool ReadStatusPage(const QString& fileName, int mode, bool append, std::string& nextPageLink,
                      std::vector<ListRow>* replaced = nullptr);
  // Reads the saved item page at `path` into the item detail record (reset
  // first); true when it gave an end time.
  bool ParseItemPage(const QString& path);
  const TItemDetail& ItemDetailRecord() const { return itemDetail; }
  // Each row of the watch or bidding list from `fromRow` on whose saved item
  // page gives an end time takes it as sub-item 4; rows without a page keep
  // theirs. A page is read again only once it changed.
  void FillEndTimes(int listIndex, int fromRow);

private:
  TRun& run;
  TListStore& lists;
  TFace& face;
  TItemDetail itemDetail;
  std::array<TSavedPageMemo, 2> endTimePages;  // of the watch and bidding lists
};

}  // namespace bw

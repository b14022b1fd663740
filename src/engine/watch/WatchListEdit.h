#pragma once
// Editing the watch list on the service: add from the search results, remove
// one auction from the watch list or the closed watch list, remove every
// ended auction at once. Each change is one request in WatchThread whose
// answer is the updated watch list, read as after a refresh.
#include <string>

#include "engine/browser/ItemMenuRules.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TRatings;

class TRefreshCycle;

class TWatchListEdit final {
public:
  TWatchListEdit(const TServices& s, TRefreshCycle& refresh, TRatings& ratings)
      : run(s.run),
        face(s.face),
        lists(s.lists),
        transfers(s.transfers),
        refresh(refresh),
        ratings(ratings) {}
  TWatchListEdit(const TWatchListEdit&) = delete;
  TWatchListEdit& operator=(const TWatchListEdit&) = delete;

  void RememberClick();      // "ウォッチリストに追加": the selected search row
  void ForgetClick();        // "削除(&D)": the selected row of the tab in front
  void ClosedDeleteClick();  // "終了したオークションを削除(&C)"
  // Sends the removal of `removalList`; the answer goes to the closed watch
  // list when `closedList`, or when a closed-list transfer is pending.
  void RemoveFromWatchList(const std::string& removalList, bool closedList);

  // What the menu "一括(&L)" offers as it opens.
  TLumpMenuStates LumpClick() const;

private:
  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TRefreshCycle& refresh;
  TRatings& ratings;
};

}  // namespace bw

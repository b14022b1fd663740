#pragma once
// Editing the watch list on the service: add from the search results, remove
// one auction from the watch list or the closed watch list, remove every
// ended auction at once. Each change is one request in WatchThread whose
// answer is the updated watch list, read as after a refresh.
#include <string>

#include "engine/OperationHost.h"
#include "window/ItemMenuRules.h"

namespace bw {

class TRefreshCycle;

class TWatchListEdit final {
public:
  TWatchListEdit(TOperationHost& host, TRefreshCycle& refresh) : host(host), refresh(refresh) {}
  TWatchListEdit(const TWatchListEdit&) = delete;
  TWatchListEdit& operator=(const TWatchListEdit&) = delete;

  void RememberClick();      // "ウォッチリストに追加": the selected search row
  void ForgetClick();        // "削除(&D)": the selected row of the tab in front
  void ClosedDeleteClick();  // "終了したオークションを削除(&C)"
  // Sends the removal of `removalList`; the answer goes to the closed watch
  // list when `closedList`, or when a closed-list transfer is pending.
  void RemoveFromWatchList(const std::string& removalList, bool closedList);

  // What the menu "一括(&L)" offers as it opens.
  TLumpMenuStates LumpClick() const { return LumpMenuStates(host.ActiveListIndex()); }

private:
  TOperationHost& host;
  TRefreshCycle& refresh;
};

}  // namespace bw

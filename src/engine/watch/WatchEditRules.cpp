/*
 * Picks the ended auctions out of list rows and turns auction IDs into the query part of a removal
 * request.
 */
#include "engine/watch/WatchEditRules.h"

#include "engine/transfer/RequestForm.h"
#include "ground/ListRow.h"
#include "ground/SjisText.h"

namespace bw {

std::string RemovalList(const std::vector<std::string>& auctionIds) {
  std::string list;
  for (const std::string& id : auctionIds) {
    if (!list.empty()) list.append("&&");
    list.append("aidlist=").append(InsertedValue(id));
  }
  return list;
}

std::vector<std::string> EndedAuctionIds(const std::vector<ListRow>& rows) {
  static const std::string ended = Sj("終了");
  std::vector<std::string> ids;
  // The size check comes first because shorter rows have no sub-item 3; they are skipped.
  for (const ListRow& r : rows)
    if (r.SubItems.size() > 3 && r.SubItems[3] == ended) ids.push_back(r.SubItems[0]);
  return ids;
}

}  // namespace bw

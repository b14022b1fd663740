#pragma once
// The reader of the service's list pages (watch list, bidding, selling, won,
// closed, closed watch list) and of search results: a marker scanner over the
// converted page text that cuts fixed markers in a fixed order.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ground/ListIndex.h"
#include "ground/ListRow.h"

namespace bw {

enum class StatusOutcome {
  ListRead,  // rows were read (possibly none)
  NoItems,   // the page says the list is empty
  Broken,    // not a list page
};

struct StatusPageResult {
  StatusOutcome outcome = StatusOutcome::Broken;
  // Title and five sub-items: auction ID, price, third column, remaining
  // time, mark. Keys are left 0; the list gives them.
  std::vector<ListRow> rows;
  std::string signedInId;    // empty when the header names nobody
  std::string nextPageLink;  // empty when there is no following page
};

// Modes are list indexes: won and closed take the feedback user and "-",
// search takes the bid-count cell and the "(new)" mark.
inline constexpr int kWonMode = ListIndex::Won;
inline constexpr int kClosedMode = ListIndex::Closed;
inline constexpr int kSearchMode = ListIndex::Search;

inline constexpr std::size_t kStatusFieldLimit = 1023;  // title, price, third column, remaining
inline constexpr std::size_t kSearchCellLimit = 255;
inline constexpr std::size_t kLoginIdLimit = 63;
inline constexpr std::size_t kNextLinkLimit = 255;
inline constexpr std::size_t kMaxAuctionIdLength = 10;  // longer IDs are not auctions

// `page` is the whole page already converted to CP932 (ConvertEucPage).
// Linear in the page size: the page is cut from the front as a view.
StatusPageResult ParseStatusPage(std::string_view page, int mode);

}  // namespace bw

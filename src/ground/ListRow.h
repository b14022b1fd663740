#pragma once
// One row of an auction list: the title and the sub-item texts, CP932 bytes,
// exactly as the code that filled them wrote them. Sub-item 0 is the auction ID.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ListRow {
  std::string Title;
  std::vector<std::string> SubItems;
  // Given afresh, unique for the run, whenever the row is added to a list;
  // lets a completion find its row again after sorting or deletion. Never
  // saved; 0 = not in a list.
  std::uint64_t Key = 0;
};

// Sub-items of a row of every list but the reservations (see
// TReservationColumn): index k is shown in column k + 1.
struct TSubItem {
  static constexpr int kAuctionId = 0;
  static constexpr int kPrice = 1;
  // The bidder; the seller's feedback user in the won and closed lists, the
  // bid count in the search list.
  static constexpr int kBidder = 2;
  // The time left; the rating in the won and closed lists.
  static constexpr int kRemaining = 3;
  static constexpr int kEndTime = 4;  // "mm/dd hh:nn:ss", or the search's "(new)" mark
};
// Sub-item `i` of a row, or an empty text when the row has fewer (rows come
// from hand-editable list files).
inline const std::string& SubItemOf(const ListRow& row, int i) {
  static const std::string none;
  return i >= 0 && static_cast<std::size_t>(i) < row.SubItems.size()
             ? row.SubItems[static_cast<std::size_t>(i)]
             : none;
}

// The view's column that shows a sub-item (column 0 is the title).
constexpr int ColumnOf(int subItem) { return subItem + 1; }

// Whether an auction ID may name a file of the data folder: ASCII letters and
// digits only. Rows come from hand-editable list files and from the network,
// so anything else (a "/", "..", a blank) gets no saved page.
inline bool AuctionIdNamesFile(std::string_view id) {
  if (id.empty()) return false;
  for (unsigned char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace bw

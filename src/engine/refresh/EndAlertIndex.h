#pragma once
// The rows of one list by the second their end time names, so that each
// tick's end alert looks up its seconds instead of comparing every row: with
// 100,000 rows in each of the watch, bidding and selling lists the scan was
// most of what the program did while idle.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ground/ListRow.h"

namespace bw {

class TEndAlertIndex final {
public:
  // Takes the end times (TSubItem::kEndTime) of `rows`, in their order.
  void Rebuild(const std::vector<ListRow>& rows);

  // Positions, ascending, of the rows whose end time is `alertText`, as
  // EndAlertDue decides for every alert text the tick makes (clock form,
  // FormatClockText). A text in any other form matches nothing.
  std::vector<int> RowsEndingAt(std::string_view alertText) const;

  std::size_t Size() const { return entries.size(); }

private:
  // The end time's ten digits as a number, shifted past the row position:
  // sorted, the entries of one second are together and in row order.
  static constexpr int kRowBits = 30;
  std::vector<std::uint64_t> entries;
};

}  // namespace bw

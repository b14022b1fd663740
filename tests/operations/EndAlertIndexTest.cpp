// The end alert's lookup by end time against the rule it stands for
// (EndAlertDue), over end texts of every kind a list row can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/refresh/EndAlertIndex.h"
#include "engine/refresh/RefreshRules.h"

namespace bw {
namespace {

// The end text is the fifth sub-item; the other values are fillers.
ListRow RowEnding(std::string end) {
  return ListRow{"t", {"id", "1", "-", "-", std::move(end)}, 0};
}

TEST(EndAlertIndex, FindsExactlyTheRowsTheRuleAlertsFor) {
  // The index must agree with EndAlertDue on malformed texts as well, so near misses and
  // impossible dates stand among the real ones. Positions matter, because the index answers with
  // row numbers.
  std::vector<ListRow> rows;
  for (const char* end : {"12/24 21:30:00", "-", "", "12/24 21:30:01", "12/24 21:30:00",
                          "1/24 21:30:00",    // one digit short
                          "12/24 21:30:00 ",  // a byte more
                          "12-24 21:30:00",   // another separator
                          "12/24 21:3a:00", "99/99 99:99:99", "00/00 00:00:00", "01/01 00:00:00",
                          "12/31 23:59:59", "12/24 21:30"})
    rows.push_back(RowEnding(end));
  // A row too short to have an end time must be passed over without shifting the number of the row
  // after it.
  rows.push_back(ListRow{"no end column", {"id", "1", "-", "-"}, 0});
  rows.push_back(RowEnding("12/24 21:30:00"));

  TEndAlertIndex index;
  index.Rebuild(rows);
  for (const char* alert :
       {"12/24 21:30:00", "12/24 21:30:01", "12/24 21:29:59", "99/99 99:99:99", "00/00 00:00:00",
        "01/01 00:00:00", "12/31 23:59:59", "11/24 21:30:00"}) {
    // The expected rows come from a plain scan with the rule itself. The size check has to come
    // first, as the short row has no such sub-item to read.
    std::vector<int> expected;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].SubItems.size() > TSubItem::kEndTime &&
          EndAlertDue(rows[i].SubItems[TSubItem::kEndTime], alert))
        expected.push_back(static_cast<int>(i));
    EXPECT_EQ(index.RowsEndingAt(alert), expected) << alert;
  }
  // Fixed numbers, so the test cannot pass by rule and index both finding nothing; the rows come
  // in list order.
  EXPECT_EQ(index.RowsEndingAt("12/24 21:30:00"), (std::vector<int>{0, 4, 15}));
}

TEST(EndAlertIndex, ARebuildForgetsTheRowsBefore) {
  TEndAlertIndex index;
  index.Rebuild({RowEnding("12/24 21:30:00"), RowEnding("12/24 21:30:00")});
  // Row 0 now has no end time, so the only match is row 1, and nothing of the first list may
  // remain.
  index.Rebuild({RowEnding("-"), RowEnding("12/24 21:31:00")});
  EXPECT_TRUE(index.RowsEndingAt("12/24 21:30:00").empty());
  EXPECT_EQ(index.RowsEndingAt("12/24 21:31:00"), std::vector<int>{1});
  index.Rebuild({});
  EXPECT_TRUE(index.RowsEndingAt("12/24 21:31:00").empty());
}

}  // namespace
}  // namespace bw

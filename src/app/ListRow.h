#pragma once
// One row of an auction list: the title and the sub-item texts, CP932 bytes,
// exactly as the code that filled them wrote them. Sub-item 0 is the auction ID.
#include <cstdint>
#include <string>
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

}  // namespace bw

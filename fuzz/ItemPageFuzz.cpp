// ParseItemPage on any saved page: rows within 63 bytes, and an end time
// that is read is always a clock text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/ItemPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const bw::ItemPageResult r = bw::ParseItemPage(page);
  for (const std::string& row : r.detail.Rows)
    BW_FUZZ_CHECK(row.size() <= bw::TItemDetail::kRowLimit);
  // Row 11 has to stay empty whatever the page holds.
  BW_FUZZ_CHECK(r.detail.Rows[11].empty());
  const std::string& end = r.detail.Rows[bw::TItemDetail::kEndTime];
  // Checked both ways: a flag without a text fails, and so does a text without the flag.
  BW_FUZZ_CHECK(r.endTimeRead == !end.empty());
  if (r.endTimeRead) {
    // Fourteen bytes laid out like "12/24 21:30:00", where the seconds are fixed at ":00".
    BW_FUZZ_CHECK(end.size() == 14 && end[2] == bw::kDateSeparator && end[5] == ' ' &&
                  end.substr(11) == ":00");
    // The digits at 0 and 1 give the month, so '1' and '2' make 12.
    const int month = (end[0] - '0') * 10 + (end[1] - '0');
    const int day = (end[3] - '0') * 10 + (end[4] - '0');
    BW_FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  }
  return 0;
}

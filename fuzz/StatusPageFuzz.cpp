// ParseStatusPage on any saved page, in one of the modes that read
// differently: the input's length modulo four picks it, so the page bytes
// stay a page, and every mutation that changes the length reads it another
// way. (All four modes on every input made a full-size page four times as
// dear.)
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/StatusPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::array<int, 4> kModes = {0, bw::kWonMode, bw::kClosedMode, bw::kSearchMode};
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const bw::StatusPageResult r = bw::ParseStatusPage(page, kModes[size % kModes.size()]);
  BW_FUZZ_CHECK(r.signedInId.size() <= bw::kLoginIdLimit);
  BW_FUZZ_CHECK(r.nextPageLink.size() <= bw::kNextLinkLimit);
  BW_FUZZ_CHECK(r.outcome == bw::StatusOutcome::ListRead || r.rows.empty());
  for (const bw::ListRow& row : r.rows) {
    BW_FUZZ_CHECK(row.SubItems.size() == 5);
    BW_FUZZ_CHECK(row.SubItems[0].size() <= bw::kMaxAuctionIdLength);
    BW_FUZZ_CHECK(row.Title.size() <= bw::kStatusFieldLimit);
    BW_FUZZ_CHECK(row.SubItems[1].size() <= bw::kStatusFieldLimit);
    BW_FUZZ_CHECK(row.SubItems[2].size() <= bw::kStatusFieldLimit);
    BW_FUZZ_CHECK(row.SubItems[3].size() <= bw::kStatusFieldLimit);
  }
  return 0;
}

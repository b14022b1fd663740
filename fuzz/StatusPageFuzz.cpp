// ParseStatusPage on any saved page, in the modes that read differently.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "readers/EucText.h"
#include "readers/StatusPage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page = bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  for (const int mode : {0, bw::kWonMode, bw::kClosedMode, bw::kSearchMode}) {
    const bw::StatusPageResult r = bw::ParseStatusPage(page, mode);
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
  }
  return 0;
}

// The place-bid result tests and the service's sentence on any page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "ground/SjisText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kHighest = bw::Sj("最高値");
  static const std::string kApology = bw::Sj("申し訳");
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const bw::PlaceBidResult r = bw::ReadPlaceBidResult(page);
  BW_FUZZ_CHECK(r.highest == (page.find(kHighest) != std::string::npos));

  // One line of plain text, bounded, its blanks folded; none without an apology.
  const std::string reason = bw::ReadPlaceBidReason(page);
  BW_FUZZ_CHECK(reason.size() <= bw::kPlaceBidReasonLimit);
  BW_FUZZ_CHECK(r.apology || reason.empty());
  BW_FUZZ_CHECK(reason.find_first_of("\r\n\t") == std::string::npos);
  BW_FUZZ_CHECK(reason.find("  ") == std::string::npos);
  BW_FUZZ_CHECK(reason.empty() || (reason.front() != ' ' && reason.back() != ' '));
  return 0;
}

// The place-bid result tests on any page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "ground/SjisText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string kHighest = bw::Sj("最高値");
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const bw::PlaceBidResult r = bw::ReadPlaceBidResult(page);
  BW_FUZZ_CHECK(r.highest == (page.find(kHighest) != std::string::npos));
  return 0;
}

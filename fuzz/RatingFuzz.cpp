// ReadRating's text on any feedback page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"
#include "ground/SjisText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the conversion runs once and not for each input.
  static const std::string kNone = bw::Sj("なし");
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const std::string rating = bw::ReadRatingText(page);
  // The fixed text is allowed apart, because the page need not contain it; another rating must
  // appear unchanged in the page.
  BW_FUZZ_CHECK(rating == kNone || page.find(rating) != std::string::npos);
  return 0;
}

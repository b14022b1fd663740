// The bid preview token: a token is only ever taken from inside the page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const auto token = bw::ReadBidPreviewToken(page);
  if (token) {
    BW_FUZZ_CHECK(token->find('"') == std::string::npos);
    BW_FUZZ_CHECK(token->empty() || page.find(*token) != std::string::npos);
  }
  return 0;
}

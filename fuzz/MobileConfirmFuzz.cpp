// The mobile mail confirmation value on any page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"
#include "engine/readers/OperationPages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page =
      bw::ConvertEucPage(std::string(reinterpret_cast<const char*>(data), size));
  const auto value = bw::ReadMobileConfirmValue(page);
  // The value has to be strictly shorter than the page it was read from, so it can't be the whole
  // page; no value passes.
  if (value) BW_FUZZ_CHECK(value->size() < page.size());
  return 0;
}

// ConvertEucLine, ConvertEucPage and StripTags on any bytes: never longer than
// the input, never past a limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/readers/EucText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::string line = input;
  bw::ConvertEucLine(line);
  BW_FUZZ_CHECK(line.size() <= input.size());

  const std::string page = bw::ConvertEucPage(input);
  BW_FUZZ_CHECK(page.size() <= input.size());

  const std::size_t limit = size == 0 ? 0 : data[0];
  const std::string visible = bw::StripTags(page, limit);
  BW_FUZZ_CHECK(visible.size() <= limit);
  BW_FUZZ_CHECK(visible.size() <= page.size());
  const std::string_view cut = bw::CutText(page, limit);
  BW_FUZZ_CHECK(cut.size() <= limit);
  return 0;
}

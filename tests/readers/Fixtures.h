#pragma once
// Saved pages for the reader tests: small EUC-JP files in tests/fixtures,
// each showing one rule, read and converted as the program reads a page.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/readers/EucText.h"

namespace bw::test {

inline std::string FixturePath(std::string_view name) {
  return std::string(BW_SOURCE_DIR) + "/tests/fixtures/" + std::string(name);
}

inline std::string FixtureBytes(std::string_view name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + std::string(name));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::string FixturePage(std::string_view name) { return ConvertEucPage(FixtureBytes(name)); }

}  // namespace bw::test

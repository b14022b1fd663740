#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/readers/Markers.h"

namespace bw {
namespace {

// The vector search must agree with the plain one at every length, offset and
// start, also where a match straddles the end of a sixteen-byte block.
TEST(FindMarker, AgreesWithStringFindEverywhere) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter(0, 2);  // few letters: many near-matches
  for (int trial = 0; trial < 3000; ++trial) {
    std::string hay(static_cast<std::size_t>(trial % 70), 'a');
    for (char& c : hay) c = static_cast<char>('a' + letter(random));
    std::string needle(static_cast<std::size_t>(1 + trial % 7), 'a');
    for (char& c : needle) c = static_cast<char>('a' + letter(random));
    for (std::size_t from = 0; from <= hay.size() + 1; ++from) {
      const std::string_view h(hay);
      ASSERT_EQ(markers::Find(h, needle, from),
                from > h.size() ? markers::npos : h.find(needle, from))
          << hay << " / " << needle << " from " << from;
    }
  }
  EXPECT_EQ(markers::Find("abc", ""), 0u);
}

}  // namespace
}  // namespace bw

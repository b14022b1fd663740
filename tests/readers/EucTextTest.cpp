#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "engine/readers/EucText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// glibc's own EUC-JP -> Shift_JIS table; nullopt where it has no mapping.
std::optional<std::string> IconvSjis(const std::string& euc) {
  iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in = euc;
  char out[16];
  char* src = in.data();
  size_t srcLeft = in.size();
  char* dst = out;
  size_t dstLeft = sizeof out;
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || srcLeft != 0) return std::nullopt;
  return std::string(out, static_cast<size_t>(dst - out));
}

TEST(ConvertEucLine, MatchesTheSystemTableForEveryJisX0208PairAndKana) {
  int compared = 0;
  for (int c1 = 0xA1; c1 <= 0xFE; ++c1) {
    for (int c2 = 0xA1; c2 <= 0xFE; ++c2) {
      const std::string euc{static_cast<char>(c1), static_cast<char>(c2)};
      const auto expected = IconvSjis(euc);
      if (!expected) continue;  // unassigned in JIS X 0208
      std::string line = euc;
      ConvertEucLine(line);
      ASSERT_EQ(line, *expected) << std::hex << c1 << " " << c2;
      ++compared;
    }
  }
  for (int k = 0xA1; k <= 0xDF; ++k) {
    const std::string euc{'\x8E', static_cast<char>(k)};
    std::string line = euc;
    ConvertEucLine(line);
    ASSERT_EQ(line, IconvSjis(euc).value_or("none")) << std::hex << k;
    ++compared;
  }
  EXPECT_GT(compared, 6000);  // the system table was there to compare with
}

TEST(ConvertEucLine, Cases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xB0\xA1", "\x88\x9F"},  // 亜
      {"plain <a href=\"x\">ASCII</a>", "plain <a href=\"x\">ASCII</a>"},
      {"\x8E\xB1\x8E\xDF", "\xB1\xDF"},                          // half-width kana
      {"a\x8F\xB0\xA1z", "a\x81\xACz"},                          // JIS X 0212 -> 〓
      {"ab\xB0", "ab?"},                                         // pair cut by the end
      {"\x8E", "\x0E"},                                          // single shift without kana
      {"\x8F\xB0", "\x0F?"},                                     // single shift 3 cut short
      {"\x85\xA0", "\x05\x20"},                                  // other high bytes lose bit 7
      {"0123456789abcdef\xB0\xA1", "0123456789abcdef\x88\x9F"},  // past the 8-byte fast path
  };
  for (const auto& c : cases) {
    std::string line = c.in;
    ConvertEucLine(line);
    EXPECT_EQ(line, c.out) << c.in;
  }
}

TEST(ConvertEucPage, ConvertsEachLineOnItsOwnAndReadsCrLfAsLf) {
  // A first byte before the line feed must not swallow it; CR LF reads as LF.
  EXPECT_EQ(ConvertEucPage("a\r\nb\xB0\n\xB0\xA1\r\n\xC6\xFC"), "a\nb?\n\x88\x9F\n\x93\xFA");
  EXPECT_EQ(ConvertEucPage("lone\rcr\n\n"), "lone\rcr\n\n");
  EXPECT_EQ(ConvertEucPage(""), "");
}

TEST(StripTags, Cases) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"<td>12&nbsp;" + Sj("件") + "</td>", "12 " + Sj("件")},
      {"a\r\nb\nc", "abc"},
      {"say \"hi\"", "say  hi "},
      {"<b>x</b><br>y", "xy"},
      {"ab<font color=red", "ab"},  // a tag that never closes hides the rest
      {"x&nb", "x "},               // an entity cut short by the end
      {"&", " "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripTags(c.in), c.out) << c.in;
}

TEST(StripTags, LimitNeverSplitsACharacter) {
  const std::string text = "ab" + Sj("日本");
  EXPECT_EQ(StripTags(text, 3), "ab");
  EXPECT_EQ(StripTags(text, 4), "ab" + Sj("日"));
  EXPECT_EQ(StripTags(text, 6), text);
  EXPECT_EQ(CutText(Sj("あいう"), 5), Sj("あい"));
  EXPECT_EQ(CutText("abcdef", 3), "abc");
}

}  // namespace
}  // namespace bw

#include "ground/QtText.h"
#include "ground/SjisText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(SjisText, RoundTripsJapaneseAndHalfWidthKana) {
  const std::string sj = Sj("入札待ち ｶﾅ ～ ①");
  EXPECT_EQ(sj.substr(0, 2), "\x93\xfc");  // 入
  EXPECT_EQ(Utf8FromSjis(sj), "入札待ち ｶﾅ ～ ①");
  EXPECT_EQ(QStr(sj), QString::fromUtf8("入札待ち ｶﾅ ～ ①"));
  EXPECT_EQ(SjBytes(QStr(sj)), sj);
}

TEST(SjisText, BrokenBytesStillConvert) {
  // A lone lead byte at the end and an unassigned byte in the middle.
  EXPECT_EQ(Utf8FromSjis("a\xa0z\x81"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
  EXPECT_EQ(SjisFromUtf8("x\xff"), "x?");
  EXPECT_EQ(SjisFromUtf8("\xF0\x9F\x98\x80"), "?");  // no emoji in CP932
}

// Punctuation pasted from the web or typed with another input method comes
// in the JIS forms (wave dash, minus, em dash...); CP932 has one code each,
// which reads back as its Microsoft form. Both directions, so that a change
// of converter cannot turn them into "?".
TEST(SjisText, JapanesePunctuationKeepsItsCode) {
  struct Case {
    const char* jis;        // as pasted (UTF-8)
    const char* microsoft;  // what the code reads back as (UTF-8)
    const char* cp932;
  };
  const Case cases[] = {
      {"\u301C", "\uFF5E", "\x81\x60"},  // WAVE DASH, FULLWIDTH TILDE
      {"\u2016", "\u2225", "\x81\x61"},  // DOUBLE VERTICAL LINE, PARALLEL TO
      {"\u2212", "\uFF0D", "\x81\x7C"},  // MINUS SIGN, FULLWIDTH HYPHEN-MINUS
      {"\u00A2", "\uFFE0", "\x81\x91"},  // CENT SIGN
      {"\u00A3", "\uFFE1", "\x81\x92"},  // POUND SIGN
      {"\u00AC", "\uFFE2", "\x81\xCA"},  // NOT SIGN
      {"\u2014", "\u2015", "\x81\x5C"},  // EM DASH, HORIZONTAL BAR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jis);
    EXPECT_EQ(SjisFromUtf8(c.jis), c.cp932);
    EXPECT_EQ(SjisFromUtf8(c.microsoft), c.cp932);
    EXPECT_EQ(Utf8FromSjis(c.cp932), c.microsoft);
    EXPECT_EQ(SjBytes(QString::fromUtf8(c.jis)), c.cp932);  // as the login dialog sends it
    EXPECT_EQ(SjBytes(QStr(c.cp932)), c.cp932);
  }
}

}  // namespace
}  // namespace bw

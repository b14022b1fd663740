#include "app/QtText.h"
#include "app/SjisText.h"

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

}  // namespace
}  // namespace bw

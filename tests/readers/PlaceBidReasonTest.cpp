// The service's own sentence on a refused bid, as the log and the bid record
// give it.
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "engine/readers/OperationPages.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

TEST(ReadPlaceBidReason, Cases) {
  struct Case {
    const char* page;  // UTF-8 here, CP932 when read
    const char* reason;
  } cases[] = {
      // The sim's refusal: the headline's block before it is not part of it,
      // the cell's end ends it.
      {"<font><b>入札できませんでした</b></font><br><br>\n申し訳ありません。入札額が低すぎます。"
       "25,500円以上で入札してください。\n</td></tr></table><p>商品ページに戻る</p>",
       "申し訳ありません。入札額が低すぎます。25,500円以上で入札してください。"},
      // Inline tags inside drop out; the paragraph's end ends it.
      {"<p>申し訳ありません。<b>25,500円</b>以上で<br>入札してください。</p><p>次の段落</p>",
       "申し訳ありません。25,500円以上で入札してください。"},
      // The text it stands in is taken from its start.
      {"<td>エラー: 申し訳ありません</td>", "エラー: 申し訳ありません"},
      // Blanks fold, the common entities are read, others stay as they are.
      {"<div>\n  申し訳  ありません\r\n&amp;&nbsp;&lt;x&gt; &copy;</div>",
       "申し訳 ありません & <x> &copy;"},
      // Block tags in capitals, and one with attributes.
      {"申し訳ありません</TD>後", "申し訳ありません"},
      {"申し訳ありません<div class=\"x\">後", "申し訳ありません"},
      // A tag left open at the end of the page hides the rest.
      {"申し訳ありません<b", "申し訳ありません"},
      {"ご入札ありがとうございました", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadPlaceBidReason(Sj(c.page)), Sj(c.reason)) << c.page;
}

TEST(ReadPlaceBidReason, ALongSentenceIsCutWholeCharactersOnly) {
  std::string page = Sj("<p>申し訳");
  for (int i = 0; i < 500; ++i) page += Sj("あ");
  page += "</p>";
  const std::string reason = ReadPlaceBidReason(page);
  EXPECT_EQ(reason.size(), kPlaceBidReasonLimit);  // even: two bytes a character
  EXPECT_EQ(reason.substr(0, Sj("申し訳あ").size()), Sj("申し訳あ"));
  EXPECT_EQ(reason.substr(reason.size() - 2), Sj("あ"));
}

TEST(ReadPlaceBidReason, LooksNoFurtherThanTheWindowAroundIt) {
  // No tag for megabytes before it: the sentence starts at "申し訳", and a
  // page of blanks after it gives a reason that ends, not one that grows.
  const std::string page =
      std::string(1 << 20, 'x') + Sj("申し訳ありません") + std::string(1 << 20, ' ') + "</p>";
  EXPECT_EQ(ReadPlaceBidReason(page), Sj("申し訳ありません"));
}

TEST(ReadPlaceBidReason, TheOutbidFixture) {
  EXPECT_EQ(ReadPlaceBidReason(test::FixturePage("placebid_outbid.html")),
            Sj("申し訳ありません。入札額が低すぎます。"));
}

}  // namespace
}  // namespace bw

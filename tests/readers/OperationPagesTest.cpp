#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "Fixtures.h"
#include "engine/readers/OperationPages.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

TEST(ReadBidPreviewToken, TakesTheValueOfThePlaceBidForm) {
  EXPECT_EQ(ReadBidPreviewToken(test::FixturePage("bid_preview.html")),
            std::optional<std::string>("x1y2"));
  // The first form decides: a search form first means no bid, even when a
  // later form is the place-bid form.
  EXPECT_EQ(ReadBidPreviewToken(test::FixturePage("bid_preview_search_first.html")), std::nullopt);
}

TEST(ReadBidPreviewToken, Cases) {
  struct Case {
    const char* page;
    std::optional<std::string> token;
  } cases[] = {
      {"no form at all", std::nullopt},
      {"<form action=placebid><input NAME=a VALUE=\"t\">",
       std::nullopt},  // no "</form": empty block
      {"</form><form action=placebid><input NAME=a VALUE=\"t\"></form>",
       std::nullopt},  // "</form" first
      {"<form action=placebid><input NAME=b VALUE=\"t\"></form>", std::nullopt},
      {"<form action=placebid><input NAME=a VALUE=\"open-ended></form>", std::string()},
      {"<form action=placebid><input NAME=a VALUE=\"\"></form>", std::string()},
      {"<form action=placebid>NAME=a</form>",
       std::string()},  // the value would start past the form
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBidPreviewToken(c.page), c.token) << c.page;
}

TEST(ReadPlaceBidResult, TestsBothMarkersIndependently) {
  const PlaceBidResult both = ReadPlaceBidResult(test::FixturePage("placebid_both.html"));
  EXPECT_TRUE(both.apology);
  EXPECT_TRUE(both.highest);
  const PlaceBidResult outbid = ReadPlaceBidResult(test::FixturePage("placebid_outbid.html"));
  EXPECT_TRUE(outbid.apology);
  EXPECT_FALSE(outbid.highest);
  const PlaceBidResult none = ReadPlaceBidResult("");
  EXPECT_FALSE(none.apology || none.highest);
}

TEST(ReadMobileConfirmValue, Cases) {
  EXPECT_EQ(ReadMobileConfirmValue(test::FixturePage("mobile_confirm.html")),
            std::optional<std::string>("c0nf1rm"));
  struct Case {
    const char* page;
    std::optional<std::string> value;
  } cases[] = {
      {"<form><input name=\"passwd\" value=\"v\"></form>", std::nullopt},  // no "size"
      {"<form><input name=\"passwd\" size=3></form>", std::nullopt},       // no "value"
      {"<form><input name=\"login\" value=\"v\" size=3></form>", std::nullopt},
      {"<form><input name=\"passwd\" value=\"v\" size=3>", std::nullopt},  // no "</form"
      {"<form><input name=\"passwd\" valuesize></form>", std::string()},   // "size" too early
      {"<form><input name=\"passwd\" value=\"\" size=3></form>", std::string()},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadMobileConfirmValue(c.page), c.value) << c.page;
}

TEST(ReadRatingText, TakesTheLastMarkedPair) {
  EXPECT_EQ(Utf8FromSjis(ReadRatingText(test::FixturePage("feedback_two.html"))), "非常に良い");
  EXPECT_EQ(Utf8FromSjis(ReadRatingText(test::FixturePage("feedback_none.html"))), "なし");
  EXPECT_EQ(ReadRatingText(Sj("「  」")), "");
  // A closing mark before the opening one gives an empty text, then the
  // scan goes on after it.
  EXPECT_EQ(Utf8FromSjis(ReadRatingText(Sj(" 」 x 「 悪い 」"))), "悪い");
  EXPECT_EQ(ReadRatingText(Sj(" 」 「 ")), "");
}

// The reader as it first was: each pair searched from the top of what is
// left. Quadratic, and the definition of what the reader returns.
std::string RescanningRatingText(std::string_view w) {
  const std::string open = Sj("「 "), close = Sj(" 」");
  std::string result = Sj("なし");
  for (;;) {
    const std::size_t a = w.find(open), b = w.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos) return result;
    const std::size_t textStart = a + open.size();
    result.assign(b > textStart ? w.substr(textStart, b - textStart) : std::string_view());
    w = w.substr(b + close.size());
  }
}

// Pages built from the marks, their halves and their bytes, so that marks
// overlap, nest, share a blank and come cut off.
TEST(ReadRatingText, ReturnsWhatTheRescanningReaderReturned) {
  for (const char* name : {"feedback_two.html", "feedback_none.html"}) {
    const std::string page = test::FixturePage(name);
    EXPECT_EQ(ReadRatingText(page), RescanningRatingText(page)) << name;
  }
  const std::string pieces[] = {Sj("「 "), Sj(" 」"), Sj("「"), Sj("」"), " ",
                                "x",       "\x81",    "\x75",   "\x76",   Sj("良い")};
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string page;
    for (unsigned n = rng() % 24; n > 0; --n) page += pieces[rng() % std::size(pieces)];
    ASSERT_EQ(ReadRatingText(page), RescanningRatingText(page)) << page;
  }
}

}  // namespace
}  // namespace bw

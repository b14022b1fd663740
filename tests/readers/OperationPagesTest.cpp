#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Fixtures.h"
#include "app/SjisText.h"
#include "readers/OperationPages.h"

namespace bw {
namespace {

TEST(ReadBidPreviewToken, TakesTheValueOfThePlaceBidForm) {
  EXPECT_EQ(ReadBidPreviewToken(test::FixturePage("bid_preview.html")), std::optional<std::string>("x1y2"));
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
      {"<form action=placebid><input NAME=a VALUE=\"t\">", std::nullopt},  // no "</form": empty block
      {"</form><form action=placebid><input NAME=a VALUE=\"t\"></form>", std::nullopt},  // "</form" first
      {"<form action=placebid><input NAME=b VALUE=\"t\"></form>", std::nullopt},
      {"<form action=placebid><input NAME=a VALUE=\"open-ended></form>", std::string()},
      {"<form action=placebid><input NAME=a VALUE=\"\"></form>", std::string()},
      {"<form action=placebid>NAME=a</form>", std::string()},  // the value would start past the form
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
  EXPECT_EQ(ReadMobileConfirmValue(test::FixturePage("mobile_confirm.html")), std::optional<std::string>("c0nf1rm"));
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

}  // namespace
}  // namespace bw

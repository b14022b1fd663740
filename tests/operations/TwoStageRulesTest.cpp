// The rules of two stages: which early preview a bid may use, and the quiet
// window around the early previews.
#include <gtest/gtest.h>

#include "engine/bidding/QuietRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/bidding/TwoStageRules.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// Checks two sets of rules from tables of cases, with no window and no service. The first table
// takes a preview through Started, Answered and Take of one TPreviewTokens and then looks at what
// is left in it. The second asks QuietWindowOpen about single moments around one reservation. The
// cases of a table share a loop, so every check prints the case's text to tell which one failed.
TEST(TwoStageRules, ABidTakesOnlyAPreviewThatIsBackWithATokenForTheSameValues) {
  const TBidOrder order = MakeBidOrder("b101", "1500", 1, 7);
  struct Case {
    const char* what;
    TBidOrder atSecond;
    bool answered;
    std::optional<std::string> token;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"back with its token", order, true, "tok", true},
      {"back without one", order, true, std::nullopt, false},
      {"still on its way", order, false, "tok", false},
      {"the amount changed since", MakeBidOrder("b101", "1600", 1, 7), true, "tok", false},
      {"the quantity changed since", MakeBidOrder("b101", "1500", 2, 7), true, "tok", false},
      {"another row", MakeBidOrder("b101", "1500", 1, 8), true, "tok", false},
  };
  for (const Case& c : cases) {
    TPreviewTokens tokens;
    tokens.Started(order, 1000);
    EXPECT_TRUE(tokens.AnyInFlight()) << c.what;
    if (c.answered) {
      // An answer without a token still counts as the answer to a known preview, so this is true
      // for std::nullopt too; the missing token shows in Take.
      EXPECT_TRUE(tokens.Answered(7, c.token)) << c.what;
    }
    // Take also runs while the answer is still out. In that case it refuses the preview and drops
    // it, which is why the late Answered below finds nothing.
    const auto taken = tokens.Take(c.atSecond);
    EXPECT_EQ(taken.has_value(), c.taken) << c.what;
    if (taken) {
      EXPECT_EQ(taken->Token, "tok");
    }
    // Used or refused, it is gone once its row's bid went (another row's
    // leaves it); a late answer finds nothing.
    EXPECT_EQ(tokens.Take(order).has_value(), c.atSecond.RowKey != 7) << c.what;
    if (c.atSecond.RowKey == 7) {
      EXPECT_FALSE(tokens.Answered(7, "late")) << c.what;
    }
  }
}

TEST(TwoStageRules, TheQuietWindowOpensAroundEachEarlyPreviewToo) {
  const std::string waiting = Sj("入札待ち");
  TKeepAwakeIndex index(waiting, Sj("入札中"));
  // Gives milliseconds, as QuietWindowOpen takes them; Rebuild below wants seconds, hence the
  // division by 1000.
  const auto at = [](int h, int m, int s, int ms) {
    return *ReadClockSeconds("07/20 00:00:00", 2026) * 1000 + ((h * 60 + m) * 60 + s) * 1000 + ms;
  };
  index.Rebuild({{"t", {"b101", "07/20 23:30:00", "1500", "07/20 23:15:00", waiting, "1"}, 1}},
                at(23, 0, 0, 0) / 1000);
  // With a lead of 10 the bid of 23:15:00 has its preview at 23:14:50, so the window opens at
  // 23:14:47.000 and is still shut at 23:14:46.999. The last field says that a preview is out,
  // which alone keeps 23:14:52 open.
  const TBidRoad oneStage{}, twoStages{false, false, 0, 10, false},
      previewOut{false, false, 0, 10, true};
  struct Case {
    const char* what;
    std::int64_t now;
    TBidRoad road;
    bool open;
  };
  const std::vector<Case> cases = {
      {"one stage, before the bid's three seconds", at(23, 14, 50, 0), oneStage, false},
      {"just over three seconds before the preview", at(23, 14, 46, 999), twoStages, false},
      {"three seconds before the preview", at(23, 14, 47, 0), twoStages, true},
      {"in the preview's second", at(23, 14, 50, 500), twoStages, true},
      {"its answer not back", at(23, 14, 52, 0), previewOut, true},
      {"between the answer and the bid", at(23, 14, 52, 0), twoStages, false},
      {"three seconds before the bid", at(23, 14, 57, 0), twoStages, true},
  };
  for (const Case& c : cases) EXPECT_EQ(QuietWindowOpen(index, c.now, c.road), c.open) << c.what;
}

}  // namespace
}  // namespace bw

// The rules of groups: which member fires at its second, what an item page
// tells of an ended auction, which ended members are still to be read, and
// when two members end too close.
#include <gtest/gtest.h>

#include "engine/bidding/GroupRules.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

const std::string kWaiting = Sj("入札待ち"), kHighest = Sj("入札成功"), kFailed = Sj("入札失敗"),
                  kFiring = Sj("入札中");

// A row of 07/20: its auction, end "hh:nn", second "hh:nn:ss", state, group.
ListRow Row(const std::string& id, const std::string& end, const std::string& second,
            const std::string& state, const std::string& group) {
  ListRow r{"t " + id, {id, "07/20 " + end + ":00", "1500", "07/20 " + second, state, "1"}, 0};
  if (!group.empty()) r.SubItems.push_back(group);
  return r;
}

std::int64_t At(const std::string& hhnnss) { return *ReadClockSeconds("07/20 " + hhnnss, 2026); }

TEST(GroupRules, AMemberFiresOnlyWhenNoEarlierOneWasWonOrIsUndecided) {
  // The last row is the one due, at 21:29:50; rows before it as the case says.
  const ListRow due = Row("b202", "21:30", "21:29:50", kWaiting, "1");
  struct Case {
    const char* what;
    std::vector<ListRow> before;
    TKnownFates known;
    TGroupVerdict want;
  };
  const std::vector<Case> cases = {
      {"alone in its group", {}, {}, TGroupVerdict::Fire},
      {"an earlier member won",
       {Row("a101", "21:00", "20:59:50", kHighest, "1")},
       {{"a101", TMemberFate::Won}},
       TGroupVerdict::GroupWon},
      {"an earlier member lost",
       {Row("a101", "21:00", "20:59:50", kHighest, "1")},
       {{"a101", TMemberFate::Lost}},
       TGroupVerdict::Fire},
      {"an earlier member highest, its end not read",
       {Row("a101", "21:00", "20:59:50", kHighest, "1")},
       {},
       TGroupVerdict::Hold},
      {"an earlier bid still on its way",
       {Row("a101", "21:00", "21:29:49", kFiring, "1")},
       {},
       TGroupVerdict::Hold},
      {"an earlier bid failed",
       {Row("a101", "21:00", "20:59:50", kFailed, "1")},
       {},
       TGroupVerdict::Fire},
      {"an earlier one missed, never fired",
       {Row("a101", "21:00", "20:59:50", kWaiting, "1")},
       {},
       TGroupVerdict::Fire},
      {"an earlier one held itself",
       {Row("a101", "21:00", "20:59:50", GroupHeldState(), "1")},
       {},
       TGroupVerdict::Fire},
      {"one of the same second above fires first",
       {Row("a101", "21:30", "21:29:50", kWaiting, "1")},
       {},
       TGroupVerdict::Hold},
      {"another group's win",
       {Row("a101", "21:00", "20:59:50", kHighest, "2")},
       {{"a101", TMemberFate::Won}},
       TGroupVerdict::Fire},
      {"a later member's win does not count",
       {Row("c303", "22:00", "21:59:50", kHighest, "1")},
       {{"c303", TMemberFate::Won}},
       TGroupVerdict::Fire},
      {"no group: never held",
       {Row("a101", "21:00", "20:59:50", kHighest, "")},
       {},
       TGroupVerdict::Fire},
  };
  for (const Case& c : cases) {
    std::vector<ListRow> rows = c.before;
    rows.push_back(due);
    EXPECT_EQ(GroupVerdict(rows, static_cast<int>(rows.size()) - 1, c.known, At("21:29:50")),
              c.want)
        << c.what;
  }
  // A row without a group in a group's company fires whatever they did.
  const std::vector<ListRow> plain = {Row("a101", "21:00", "20:59:50", kHighest, "1"),
                                      Row("b202", "21:30", "21:29:50", kWaiting, "")};
  EXPECT_EQ(GroupVerdict(plain, 1, {{"a101", TMemberFate::Won}}, At("21:29:50")),
            TGroupVerdict::Fire);
}

TEST(GroupRules, EndedMembersBeforeAWaitingOneAreReadOnceTheirAuctionEnded) {
  const std::vector<ListRow> rows = {
      Row("a101", "21:00", "20:59:50", kHighest, "1"),  // ended, undecided: read
      Row("a101", "21:00", "20:59:51", kHighest, "1"),  // the same auction: once
      Row("x909", "21:00", "20:59:50", kFailed, "1"),   // lost already
      Row("d404", "21:10", "21:09:50", kHighest, "1"),  // not ended yet at 21:05
      Row("e505", "21:00", "20:59:50", kHighest, "2"),  // its group has none waiting
      Row("b202", "21:30", "21:29:50", kWaiting, "1"),
      Row("f606", "21:00", "20:59:50", kHighest, "3"),  // known already
      Row("g707", "21:40", "21:39:50", kWaiting, "3"),
  };
  EXPECT_EQ(MembersToRead(rows, {{"f606", TMemberFate::Lost}}, At("21:05:00")),
            std::vector<std::string>{"a101"});
  EXPECT_EQ(MembersToRead(rows, {{"a101", TMemberFate::Lost}, {"f606", TMemberFate::Lost}},
                          At("21:11:00")),
            std::vector<std::string>{"d404"});
}

TEST(GroupRules, AnItemPageTellsTheFateOnlyOnceItsAuctionEnded) {
  const std::string ended = Sj("終了");
  EXPECT_EQ(FateOfItemPage(ended, "alice (" + Sj("評価") + " 3)", "alice"), TMemberFate::Won);
  EXPECT_EQ(FateOfItemPage(ended, "alice", "alice"), TMemberFate::Won);
  EXPECT_EQ(FateOfItemPage(ended, "alice2 (1)", "alice"), TMemberFate::Lost);
  EXPECT_EQ(FateOfItemPage(ended, "-", "alice"), TMemberFate::Lost);
  EXPECT_EQ(FateOfItemPage(ended, "", ""), TMemberFate::Lost);
  EXPECT_EQ(FateOfItemPage(Sj("3分"), "alice", "alice"), std::nullopt);
}

TEST(GroupRules, MembersEndTooCloseWithinTheLeadTimeAndFiveMinutes) {
  // The later member bids 15 minutes before its end: its second must come
  // five minutes after the earlier end at least.
  struct Case {
    const char* later;  // end of the later member, "hh:nn:ss"
    bool tooClose;
  };
  for (const Case& c : std::vector<Case>{
           {"21:20:00", false}, {"21:19:59", true}, {"21:05:00", true}, {"20:59:00", true}}) {
    const std::int64_t earlierEnd = At("21:00:00"), laterEnd = At(c.later);
    EXPECT_EQ(GroupMembersTooClose(earlierEnd, earlierEnd - 900, laterEnd, laterEnd - 900),
              c.tooClose)
        << c.later;
    EXPECT_EQ(GroupMembersTooClose(laterEnd, laterEnd - 900, earlierEnd, earlierEnd - 900),
              c.tooClose)
        << c.later << " either way round";
  }
}

TEST(GroupRules, AGroupFieldIsAddedOnlyForAGroup) {
  std::vector<std::string> plain = {"a", "e", "1", "t", "s", "1"},
                           noQuantity = {"a", "e", "1", "t", "s"};
  SetGroupOf(plain, "");
  EXPECT_EQ(plain.size(), 6u);
  SetGroupOf(noQuantity, "3");
  EXPECT_EQ(noQuantity, (std::vector<std::string>{"a", "e", "1", "t", "s", "1", "3"}));
  EXPECT_EQ(GroupText(" 07"), "7");
  EXPECT_EQ(GroupText("x"), "");
  EXPECT_EQ(GroupText("-2"), "");
}

}  // namespace
}  // namespace bw

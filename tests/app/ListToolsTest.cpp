#include "ground/ListTools.h"
#include "ground/SjisText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace bw {
namespace {

ListRow Row(std::string title, std::string id, std::string price, std::string third = "-",
            std::string fourth = "-", std::string fifth = "-") {
  return {std::move(title),
          {std::move(id), std::move(price), std::move(third), std::move(fourth), std::move(fifth)},
          0};
}

TEST(ListTools, RemainingMinutesByTheLastUnitThatMatches) {
  const struct {
    const char* text;
    std::int64_t minutes;
  } cases[] = {
      {"45分", 45},
      {"3時間", 180},
      {"2日", 2880},
      {"1日 5時間", 1440},  // 日 is tested last and wins
      {"3時間 20分", 180},  // the amount stops at the first blank
      {"終了", 0},
      {"-", 0},
      {"", 0},
      {"12", 0},                               // digits without a unit
      {"99999999999日", 2147483647LL * 1440},  // the amount saturates, the minutes do not overflow
  };
  for (const auto& c : cases) EXPECT_EQ(ParseRemainingMinutes(Sj(c.text)), c.minutes) << c.text;
  // "分" is 0x95 0xAA; a character ending in 0x95 before the half-width kana
  // 0xAA is not a 分.
  EXPECT_EQ(ParseRemainingMinutes("5\x88\x95\xAA"), 0);
  EXPECT_EQ(ParseRemainingMinutes("5\x88\x95\x95\xAA"), 5);
}

TEST(ListTools, ColumnKindsFollowTheList) {
  const std::string m45 = Sj("45分"), h3 = Sj("3時間"), d2 = Sj("2日");
  // Remaining time: minutes in lists 0, 1, 2 and 5, bytes in 3, 4, 6, 7.
  const ListRow a = Row("a", "x", "1", "-", h3), b = Row("b", "y", "1", "-", d2),
                c = Row("c", "z", "1", "-", m45);
  for (int list : {0, 1, 2, 5}) {
    EXPECT_LT(CompareListRows(c, a, list, 5, false), 0) << list;
    EXPECT_LT(CompareListRows(a, b, list, 5, false), 0) << list;
  }
  for (int list : {3, 4, 6, 7}) {
    EXPECT_EQ(CompareListRows(a, b, list, 5, false), h3 < d2 ? -1 : 1) << list;
    EXPECT_EQ(CompareListRows(c, b, list, 5, false), m45 < d2 ? -1 : 1) << list;
  }
  // Price: by amount except in list 7.
  const ListRow cheap = Row("t", "x", "9,800"), dear = Row("t", "y", "12,000");
  EXPECT_EQ(CompareListRows(cheap, dear, 0, 3, false), -1);
  EXPECT_EQ(CompareListRows(cheap, dear, 0, 3, true), 1);
  EXPECT_EQ(CompareListRows(cheap, dear, 7, 3, false), 1);  // "9" > "1"
  // List 6's end time column sorts by the digits before its first blank.
  EXPECT_EQ(CompareListRows(Row("t", "x", "12/24 21:30"), Row("t", "y", "12/3 09:00"), 6, 3, false),
            1);
  // Bytes unsigned, a prefix first.
  EXPECT_EQ(CompareListRows(Row("ab", "x", "1"), Row("abc", "x", "1"), 0, 1, false), -1);
  EXPECT_EQ(CompareListRows(Row("\x82\xa0", "x", "1"), Row("z", "x", "1"), 0, 1, false), 1);
  // A missing sub-item compares as an empty text.
  EXPECT_EQ(CompareListRows(ListRow{"t", {"x"}, 0}, Row("t", "x", "1", "a"), 0, 4, false), -1);
  // No column, and the quantity column of the reservation list, order nothing.
  for (int column : {0, 7, 8}) EXPECT_EQ(CompareListRows(cheap, dear, 6, column, false), 0);
}

// The fast order is the order of a plain stable sort by CompareListRows, for
// every column of every list, both ways.
TEST(ListTools, SortedOrderIsTheStableSortByCompareListRows) {
  std::mt19937 random(7);
  const std::vector<std::string> units = {Sj("分"), Sj("時間"), Sj("日"), "", Sj("終了")};
  const auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  // Few distinct values, so that many rows tie; long shared prefixes, so the
  // prefix keys tie too.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "ab",
                                          "abcdefgh",
                                          "abcdefghi",
                                          "abcdefghij",
                                          "abcdefgh\x01",
                                          "\xff",
                                          "\x82\xa0",
                                          "b",
                                          "abcdefghijklmno",
                                          std::string("abcdefghijklmno\0", 16),
                                          "abcdefghijklmnop",
                                          "abcdefghijklmnopq",
                                          "abcdefghijklmnop\x01",
                                          "abcdefghijklmnoq",
                                          std::string(31, 'x'),
                                          std::string(31, 'x') + '\0',
                                          std::string(32, 'x'),
                                          std::string(33, 'x'),
                                          std::string(32, 'x') + "y",
                                          std::string(32, 'x') + "\x01"};
  std::vector<ListRow> rows;
  for (int i = 0; i < 400; ++i) {
    const std::string price = std::to_string(random() % 5 * 1000) + (random() % 2 ? Sj(" 円") : "");
    rows.push_back(Row(pick(texts), pick(texts), random() % 7 ? price : "-", pick(texts),
                       std::to_string(random() % 4) + pick(units), pick(texts)));
  }
  rows.push_back(ListRow{"short", {"x"}, 0});
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Key = i;
  for (int list = 0; list < 8; ++list)
    for (int column = 0; column <= 7; ++column)
      for (bool descending : {false, true}) {
        std::vector<ListRow> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](const ListRow& a, const ListRow& b) {
          return CompareListRows(a, b, list, column, descending) < 0;
        });
        const std::vector<int> order = SortedOrder(rows, list, column, descending);
        ASSERT_EQ(order.size(), rows.size());
        for (std::size_t i = 0; i < order.size(); ++i)
          ASSERT_EQ(rows[static_cast<std::size_t>(order[i])].Key, expected[i].Key)
              << "list " << list << " column " << column << " descending " << descending << " at "
              << i;
      }
}

TEST(ListTools, TotalsSaturate) {
  EXPECT_EQ(ListTotal({}), 0);
  EXPECT_EQ(ListTotal(
                {Row("a", "x", Sj("1,000 円")), Row("b", "y", Sj("2,500 円")), Row("c", "z", "-")}),
            3500);
  EXPECT_EQ(ListTotal({Row("a", "x", "2147483000"), Row("b", "y", "1000")}), 2147483647);
  EXPECT_EQ(ListTotal({Row("a", "x", "99999999999"), Row("b", "y", "99999999999")}), 2147483647);
  EXPECT_EQ(ListTotal({ListRow{"no price", {"x"}, 0}, Row("b", "y", "7")}), 7);
}

}  // namespace
}  // namespace bw

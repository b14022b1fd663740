#include "ground/ListFile.h"
#include "ground/SjisText.h"

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

using Fields = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string line;
  Fields fields;
};

TEST(ListFile, SplitsFieldsByTheByteRules) {
  const std::string kana = Sj("ソ");  // 0x83 0x5C: a trail byte that is a backslash
  const SplitCase cases[] = {
      {"quoted and bare", "\"a\",b,c", {"a", "b", "c"}},
      {"doubled quote", "\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"comma and blank inside quotes", "\"1,000 yen\",x", {"1,000 yen", "x"}},
      {"blanks around commas", "  a ,  b\t,c", {"a", "b", "c"}},
      {"a blank separates bare fields", "a b", {"a", "b"}},
      {"control byte separates",
       "a\x01"
       "b",
       {"a", "b"}},
      {"trailing comma gives an empty field", "a,b,", {"a", "b", ""}},
      {"blanks after the trailing comma", "a,b,  \t", {"a", "b", ""}},
      {"empty fields between commas", "a,,b", {"a", "", "b"}},
      {"leading comma", ",a", {"", "a"}},
      {"empty line", "", {}},
      {"blank line", " \t ", {}},
      {"quote left open runs to the end", "a,\"b,c", {"a", "b,c"}},
      {"text after a closing quote is a field", "\"ab\"cd,e", {"ab", "cd", "e"}},
      {"NUL ends the line", std::string("a,b\0,c,d", 8), {"a", "b"}},
      {"whole CP932 characters", "\"" + kana + "\"," + kana + ",x", {kana, kana, "x"}},
      // A lead byte cut from its character must not swallow the quote or
      // comma after it.
      {"lone lead byte before a quote", "\"ab\x81\",x", {"ab\x81", "x"}},
      {"lone lead byte before a comma", "ab\x81,x", {"ab\x81", "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListLine(c.line), c.fields) << c.name;
}

struct WriteCase {
  const char* name;
  ListRow row;
  std::string line;
};

TEST(ListFile, QuotesOnlyWhereNeeded) {
  const std::string price = Sj("12,300 円");
  const WriteCase cases[] = {
      {"title always quoted, plain sub-items bare",
       {"t", {"x1", "100", "bob", "1", "-"}},
       "\"t\",x1,100,bob,1,-"},
      {"quote and comma in the title",
       {"a\"b,c", {"x", "1", "2", "3", "4"}},
       "\"a\"\"b,c\",x,1,2,3,4"},
      {"price with comma and blank",
       {"t", {"x", price, "b", "c", "d"}},
       "\"t\",x,\"" + price + "\",b,c,d"},
      {"quote in a sub-item", {"t", {"x", "a\"b", "b", "c", "d"}}, "\"t\",x,\"a\"\"b\",b,c,d"},
      {"control byte in a sub-item", {"t", {"x", "a\tb", "b", "c", "d"}}, "\"t\",x,\"a\tb\",b,c,d"},
      {"empty last sub-item", {"t", {"x", "1", "2", "3", ""}}, "\"t\",x,1,2,3,"},
      {"empty middle sub-item", {"t", {"x", "", "2", "3", "4"}}, "\"t\",x,,2,3,4"},
      {"six sub-items", {"t", {"x", "e", "1", "r", "s", "1"}}, "\"t\",x,e,1,r,s,1"},
      {"line breaks become blanks",
       {"a\r\nb", {"x\n", "1", "2", "3", "4"}},
       "\"a  b\",\"x \",1,2,3,4"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatListLine(c.row), c.line) << c.name;
}

std::string FileOf(const std::vector<ListRow>& rows) {
  std::string out;
  for (const auto& r : rows) AppendListLine(out, r);
  return out;
}

TEST(ListFile, RowsSurviveWriteAndLoad) {
  const std::vector<ListRow> rows = {
      {Sj("「限定」ノートPC, 美品 \"新品\""), {"x123", Sj("12,300 円"), "bidder", Sj("2日"), "-"}},
      {Sj("表示ソフト"), {"b456", "1", "", "", ""}},  // empty sub-items, trailing comma
      {"cut mid-char \x81", {"c789", "10", "a b", "c,d", "\x81"}},  // lone lead bytes
      {"seven fields in a five-column list", {"d1", "1", "2", "3", "4", "hidden"}},
      {Sj("予約"), {"e1", Sj("12/24 21:30"), "1000", Sj("12/24 21:25:00"), Sj("入札待ち"), "1"}},
      {"", {"", "", "", "", ""}},  // an all-empty row is still six fields
  };
  const std::string file = FileOf(rows);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  const std::vector<ListRow> back = ParseListFile(file);
  ASSERT_EQ(back.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(back[i].Title, rows[i].Title) << i;
    EXPECT_EQ(back[i].SubItems, rows[i].SubItems) << i;
  }
}

TEST(ListFile, LineEndsAndFieldCounts) {
  const std::string file =
      "\"r1\",a,b,c,d,e\r\n"
      "\"five\",a,b,c,d\n"           // 5 fields: dropped
      "\"r2\",a,b,c,d,e\r"           // lone CR
      "\"eight\",a,b,c,d,e,f,g\r\n"  // 8 fields: dropped
      "\r\n\n"                       // empty lines
      "\"r3\",a,b,c,d,e,f\n"         // lone LF, 7 fields
      "\"r4\",a,b,c,d,";             // no line end at all, empty last field
  const auto rows = ParseListFile(file);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].Title, "r1");
  EXPECT_EQ(rows[1].Title, "r2");
  EXPECT_EQ(rows[2].Title, "r3");
  EXPECT_EQ(rows[2].SubItems.size(), 6u);
  EXPECT_EQ(rows[3].Title, "r4");
  EXPECT_EQ(rows[3].SubItems.back(), "");
}

TEST(ListFile, BadInputDropsOnlyBadLines) {
  std::mt19937 rng(7);
  // One line each of binary bytes: with NULs, and without (all of it read).
  std::string garbage(1 << 20, '\0'), noNul(1 << 20, '\0');
  for (char& c : garbage) c = static_cast<char>(rng() % 256);
  for (char& c : noNul) c = static_cast<char>(1 + rng() % 255);
  for (std::string* g : {&garbage, &noNul})
    for (char& c : *g)
      if (c == '\r' || c == '\n') c = 'z';
  const std::string good = "\"ok\",a,b,c,d,e\r\n";

  std::string file = good;
  file += garbage + "\r\n";
  file += good;
  file += noNul + "\r\n";
  file += good;
  file += std::string(1 << 20, 'x') + "\r\n";  // a line of 1 MB
  file += good;
  file += "\"open quote,a,b,c,d,e\r\n";  // runs to the end: 1 field
  file += good;
  for (int i = 0; i < 200000; ++i) file += (i % 2 ? good : std::string("junk,line\r\n"));
  const auto rows = ParseListFile(file);
  size_t ok = 0;
  for (const auto& r : rows) ok += r.Title == "ok" && r.SubItems.size() == 5;
  EXPECT_EQ(ok, 5u + 100000u);
  // Only the line cut at its first NUL could by chance have 6 or 7 fields.
  EXPECT_LE(rows.size(), ok + 1);
}

// A hand-edited 10 MB title must not reach the list: every field is cut on
// load, never through a two-byte character; the rest of the row stays.
TEST(ListFile, AHugeFieldIsCutAtACharacterBoundary) {
  std::string title = "a";
  while (title.size() < (10u << 20)) title += Sj("あ");
  const std::string huge =
      "\"" + title + "\",x1,1," + std::string(5u << 20, 'b') + ",r,e\r\n\"next\",x2,1,2,3,4\r\n";
  const auto rows = ParseListFile(huge);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Title, title.substr(0, kMaxListFieldBytes - 1));  // 4096 would split "あ"
  EXPECT_EQ(rows[0].SubItems[2], std::string(kMaxListFieldBytes, 'b'));
  EXPECT_EQ(rows[0].SubItems[4], "e");
  EXPECT_EQ(rows[1].Title, "next");
}

TEST(ListFile, ParsePriceText) {
  const struct {
    std::string text;
    std::int32_t amount;
  } cases[] = {
      {Sj("12,300 円"), 12300},
      {Sj("12/24 21:30"), 1224},
      {Sj("現在 500円"), 0},  // stops at the blank before any digit
      {"", 0},
      {"abc", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"1,000,000,000,000", 2147483647},
      {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePriceText(c.text), c.amount) << c.text;
}

}  // namespace
}  // namespace bw

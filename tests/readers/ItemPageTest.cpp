#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Fixtures.h"
#include "engine/readers/ItemPage.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

std::array<std::string, TItemDetail::kRowCount> Utf8(const TItemDetail& d) {
  std::array<std::string, TItemDetail::kRowCount> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = Utf8FromSjis(d.Rows[i]);
  return out;
}

struct ItemCase {
  const char* fixture;
  bool endTimeRead;
  bool autoExtend;
  std::array<std::string, TItemDetail::kRowCount> rows;
};

const ItemCase kCases[] = {
    // Rows by position; the bidder loses " (rating)" but keeps its blank;
    // "自動延長" after the rows read clears AutoExtend; row 11 stays empty.
    {"item_full.html",
     true,
     false,
     {"10,000 円", "1,200 円", "3日", "bidder_1 ", "2", "100 円", "5", "100 円",
      "12月 20日 10時 0分", "12/31 23:59:00", "e12345678", ""}},
    // A highlighted row before any plain row is replaced by the first plain
    // row; one after it replaces row 0. "自動延長" inside the rows read
    // leaves AutoExtend set. One-digit fields give 05/03 09:05:00.
    {"item_highlighted.html",
     true,
     true,
     {"送料は自動延長なしで計算", "500 円", "1日", "なし", "1", "500 円", "0", "10 円",
      "5月 1日 9時 5分", "05/03 09:05:00", "a77777777", ""}},
    // Fewer than ten rows: no end time; what was read stays.
    {"item_short_table.html",
     false,
     false,
     {"なし", "500 円", "終了", "", "", "", "", "", "", "", "", ""}},
    // An error page or a removed auction: nothing at all.
    {"item_removed.html", false, true, {"", "", "", "", "", "", "", "", "", "", "", ""}},
    // An end-time row without digits is no end time (row 9 emptied).
    {"item_no_end_time.html",
     false,
     true,
     {"なし", "500 円", "1日", "なし", "1", "500 円", "0", "10 円", "5月 1日 9時 5分", "",
      "a77777777", ""}},
};

TEST(ParseItemPage, Fixtures) {
  for (const ItemCase& c : kCases) {
    SCOPED_TRACE(c.fixture);
    const ItemPageResult r = ParseItemPage(test::FixturePage(c.fixture));
    EXPECT_EQ(r.endTimeRead, c.endTimeRead);
    EXPECT_EQ(r.detail.AutoExtend, c.autoExtend);
    EXPECT_EQ(Utf8(r.detail), c.rows);
  }
}

TEST(ReadEndTime, WalksMonthDayHourMinuteWithRangeChecks) {
  struct Case {
    const char* text;
    const char* endTime;  // "" = not recognised
  } cases[] = {
      {"12月 31日 23時 59分", "12/31 23:59:00"},
      {"5月 1日 9時 5分", "05/01 09:05:00"},
      {"1月 1日 0時 0分", "01/01 00:00:00"},
      {"13月 1日 0時 0分", ""},
      {"12月 32日 0時 0分", ""},
      {"12月 31日 24時 0分", ""},
      {"12月 31日 23時 60分", ""},
      // No digits, or a zero month or day, is no date: such a time would
      // never come due and a scheduled bid would silently never fire.
      {"未定", ""},
      {"0月 1日 10時 0分", ""},
      {"12月 0日 10時 0分", ""},
      {"12月 31日", ""},  // the walk runs past the end: no hour, no minute
  };
  for (const auto& c : cases) EXPECT_EQ(ReadEndTime(Sj(c.text)), c.endTime) << c.text;
}

TEST(ParseItemPage, CutsRowsAt63BytesWithoutSplittingACharacter) {
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += Sj("あ");
  const std::string page = Sj("商品の情報") + "<TR><TD>h</TD><TD>" + wide +
                           "</TD></TR><TR><TD>h</TD><TD>" + std::string(70, 'x') + "</TD></TR>";
  const ItemPageResult r = ParseItemPage(page);
  EXPECT_EQ(r.detail.Rows[0], wide.substr(0, 62));
  EXPECT_EQ(r.detail.Rows[1], std::string(63, 'x'));
}

}  // namespace
}  // namespace bw

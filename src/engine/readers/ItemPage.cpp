/*
 * Walks the item table row by row, shrinking a view of the page past each closing row tag, so
 * position alone decides which field a text fills. The bidder and end time are reworked in place
 * afterwards, once the walk has filled them. Without the heading, the result keeps its defaults.
 */
#include "engine/readers/ItemPage.h"

#include <cstdio>

#include "engine/readers/EucText.h"
#include "engine/readers/Markers.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

using namespace markers;
using std::ptrdiff_t;

bool IsDigit(std::string_view s, std::size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

// One or two digits at `i`, then the two-byte unit and a blank are skipped.
// -1 when no digit is there or the value is out of [low, high].
int ReadClockField(std::string_view s, std::size_t& i, int low, int high) {
  int value = -1;
  if (IsDigit(s, i)) value = s[i] - '0';
  // This step is taken even without a digit, so a blank-padded " 9" still reads as 9.
  ++i;
  if (IsDigit(s, i)) {
    value = (value < 0 ? 0 : value * 10) + (s[i] - '0');
    ++i;
  }
  // In "12月 31日" the month's digits end at byte 2, and 3 more bytes lead to the "3" of the day.
  i += 3;
  return value >= low && value <= high ? value : -1;
}

}  // namespace

std::string ReadEndTime(std::string_view rowText) {
  std::size_t i = 0;
  const int month = ReadClockField(rowText, i, 1, 12);
  const int day = ReadClockField(rowText, i, 1, 31);
  const int hour = ReadClockField(rowText, i, 0, 23);
  const int minute = ReadClockField(rowText, i, 0, 59);
  if (month < 0 || day < 0 || hour < 0 || minute < 0) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%02d%c%02d %02d%c%02d%c00", month, kDateSeparator, day, hour,
                kTimeSeparator, minute, kTimeSeparator);
  return text;
}

ItemPageResult ParseItemPage(std::string_view page) {
  static const std::string kHeading = Sj("商品の情報");
  static const std::string kAutoExtend = Sj("自動延長");

  ItemPageResult result;
  TItemDetail& d = result.detail;
  const std::size_t start = Find(page, kHeading);
  if (start == npos) return result;
  std::string_view w = page.substr(start);

  // Rows 0 to 10 are read; row 11 is never filled.
  constexpr std::size_t kRowsRead = 11;
  std::size_t i = 0;
  while (i < kRowsRead) {
    const ptrdiff_t a = Pos(w, "<TR>");
    const ptrdiff_t b = Pos(w, "</TR>");
    if (a == 0 || b == 0) break;
    std::string_view t = Bytes(w, a - 1, b - 1);
    // Drop the heading cell.
    if (const std::size_t cell = Find(t, "/TD>"); cell != npos)
      t = t.substr(cell + 4);
    else
      t = t.substr(std::min<std::size_t>(3, t.size()));
    std::string text = StripTags(t, TItemDetail::kRowLimit);
    // Tested on the markup, since the stripped text has lost its attributes. A highlighted row
    // overwrites row 0 and leaves the count alone, so later rows keep their positions.
    if (Contains(t, "bgcolor")) {
      d.Rows[TItemDetail::kWishPrice] = std::move(text);
    } else {
      d.Rows[i++] = std::move(text);
    }
    w = w.substr(static_cast<std::size_t>(b - 1) + 5);
  }

  if (Contains(w, kAutoExtend)) d.AutoExtend = false;

  std::string& bidder = d.Rows[TItemDetail::kBidder];
  // The blank before the parenthesis stays: "abc (12)" becomes "abc ".
  if (const std::size_t paren = Find(bidder, " ("); paren != npos) bidder.resize(paren + 1);

  std::string& endTime = d.Rows[TItemDetail::kEndTime];
  if (endTime.empty()) return result;
  // An unreadable time empties the row, so raw page text never stands where clock text is
  // expected.
  endTime = ReadEndTime(endTime);
  result.endTimeRead = !endTime.empty();
  return result;
}

}  // namespace bw

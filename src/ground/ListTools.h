#pragma once
// The rules of the whole-list commands, without Qt: the column sort, the price
// total and the remaining-time value. Texts are CP932 bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ground/ListRow.h"

namespace bw {

// Minutes of a remaining-time text: the amount (ParsePriceText) of a text with
// "分", times 60 with "時間", times 1440 with "日"; the last of the three
// tests that matches wins. None of them ("終了", "-") gives 0. In 64 bits, so
// no saturated amount overflows.
std::int64_t ParseRemainingMinutes(std::string_view text);

// How a column click sorts: `sortColumn` is the clicked column + 1 (0 = no
// column yet), `listIndex` the list's index 0..7.
enum class TSortKind { None, Text, Price, Minutes };
struct TSortField {
  TSortKind Kind = TSortKind::None;
  int Sub = -1;  // sub-item compared; -1 = the title
};
TSortField SortFieldOf(int listIndex, int sortColumn);

// One list's sort by its headings, for the run: the last clicked column + 1
// (0 = none yet) and the direction. The same heading again turns the
// direction; another heading sorts in the direction the list had.
struct TListSort {
  int Column = 0;
  bool Descending = false;
  void Click(int column) {
    if (column + 1 == Column)
      Descending = !Descending;
    else
      Column = column + 1;
  }
};

// Negative puts `a` first, positive `b`, 0 when they compare equal. Texts
// compare as unsigned bytes, a prefix first; numbers by value. Descending
// swaps the signs.
int CompareListRows(const ListRow& a, const ListRow& b, int listIndex, int sortColumn,
                    bool descending);

// The rows' positions in their sorted order, by CompareListRows; rows that
// compare equal keep their order. Keys are worked out once per row, so a
// sort of 100,000 rows costs about as much by title as by price.
std::vector<int> SortedOrder(const std::vector<ListRow>& rows, int listIndex, int sortColumn,
                             bool descending);

// The sum of the amounts of sub-item 1 ("現在の価格"); it stays at 2147483647
// rather than pass it.
std::int32_t ListTotal(const std::vector<ListRow>& rows);

}  // namespace bw

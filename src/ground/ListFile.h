#pragma once
// The list-file form, without Qt: one line per row, CR LF, the title always in
// double quotes, then the sub-items, each quoted only when it must be. CP932.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/ListRow.h"

namespace bw {

// The fields of one line (no line end in it). Blanks and control bytes
// separate fields outside quotes; a quoted field runs to the next quote that
// is not doubled, or to the end of the line when none closes it; a comma
// followed by nothing gives one more, empty, field. A NUL ends the line.
std::vector<std::string> SplitListLine(std::string_view line);
// The same, appending to `fields`.
void SplitListLine(std::string_view line, std::vector<std::string>& fields);

// Calls `onLine` for each line of `bytes`; a line ends at CR LF, a lone CR or
// a lone LF.
template <class F>
void ForEachLine(std::string_view bytes, F&& onLine) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char* e = p;
    while (e < end && *e != '\r' && *e != '\n') ++e;
    onLine(std::string_view(p, static_cast<size_t>(e - p)));
    if (e < end && *e == '\r' && e + 1 < end && e[1] == '\n') ++e;
    p = e + 1;
  }
}

// A field longer than this (a hand-edited file) is cut on load, at a character
// boundary: one huge title would stall every paint of its list.
constexpr std::size_t kMaxListFieldBytes = 4096;

// Fields a line of a list file may hold: the reservation list's rows of a
// group carry one more.
constexpr std::size_t kListLineFields = 7, kReservationLineFields = 8;

// The rows of a list file: each line of 6 to `mostFields` fields, the first
// the title, the others the sub-items, each at most kMaxListFieldBytes.
// Other lines are dropped.
std::vector<ListRow> ParseListFile(std::string_view bytes,
                                   std::size_t mostFields = kListLineFields);

// One row as a line, without the line end.
std::string FormatListLine(const ListRow& row);
// Appends the row's line and CR LF to `out`.
void AppendListLine(std::string& out, const ListRow& row);
// Appends one field as a sub-item is written: quoted only when it must be.
// Other files of the same form (the bid record) build their lines with it.
void AppendListField(std::string& out, std::string_view field);

// The amount of a price text: the digits before the first blank, others
// skipped ("12,300 円" is 12300, "12/24 21:30" is 1224). No digit gives 0;
// an amount past 2147483647 stays there.
std::int32_t ParsePriceText(std::string_view text);

}  // namespace bw

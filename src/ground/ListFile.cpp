#include "ground/ListFile.h"

#include <algorithm>
#include <limits>

#include "ground/SjisText.h"

namespace bw {
namespace {

// A lead byte and a byte that can follow it make one CP932 character; any
// other byte stands alone. Real trail bytes are never a quote, comma or blank,
// so a lead byte cut from its character (a title cut at a byte limit) cannot
// swallow the quote or comma after it.
size_t CharLength(std::string_view s, size_t i) {
  if (i + 1 < s.size() && IsSjisLead(static_cast<unsigned char>(s[i]))) {
    const auto t = static_cast<unsigned char>(s[i + 1]);
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) return 2;
  }
  return 1;
}

bool IsSkipped(char c) {  // 0x01..0x20
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x01 && b <= 0x20;
}

bool EndsUnquoted(char c) {  // comma or 0x00..0x20
  return c == ',' || static_cast<unsigned char>(c) <= 0x20;
}

size_t SkipBlanks(std::string_view s, size_t i) {
  while (i < s.size() && IsSkipped(s[i])) ++i;
  return i;
}

// The bytes the writer looks for (comma, quote, 0x00..0x20) are all below
// 0x40, the lowest CP932 trail byte, so a byte-wise scan never takes half a
// character for one: the writer needs no character walk.
bool NeedsQuotes(std::string_view s) {
  for (const char c : s)
    if (c == ',' || c == '"' || static_cast<unsigned char>(c) <= 0x20) return true;
  return false;
}

// CR, LF and NUL cannot stand inside a line of this form: a line break in a
// title from a page would split its row and could start a forged one.
void AppendCleanByte(std::string& out, char c) {
  out.push_back(c == '\r' || c == '\n' || c == '\0' ? ' ' : c);
}

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '"' && c != '\r' && c != '\n' && c != '\0') continue;
    out.append(s.data() + run, i - run);
    if (c == '"') out.push_back('"');
    AppendCleanByte(out, c);
    run = i + 1;
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void AppendSubItem(std::string& out, std::string_view s) {
  if (NeedsQuotes(s))
    AppendQuoted(out, s);
  else
    out.append(s);
}

}  // namespace

void SplitListLine(std::string_view line, std::vector<std::string>& fields) {
  const size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);

  const size_t n = line.size();
  size_t i = SkipBlanks(line, 0);
  while (i < n) {
    std::string& field = fields.emplace_back();
    if (line[i] == '"') {
      ++i;
      size_t run = i;  // start of the bytes not yet copied
      while (i < n) {
        const size_t len = CharLength(line, i);
        if (len == 1 && line[i] == '"') {
          field.append(line.data() + run, i - run);
          if (i + 1 < n && line[i + 1] == '"') {  // a doubled quote stands for one
            field.push_back('"');
            i += 2;
            run = i;
            continue;
          }
          run = ++i;  // past the closing quote
          break;
        }
        i += len;
      }
      if (run < i) field.append(line.data() + run, i - run);  // no closing quote
    } else {
      const size_t start = i;
      while (i < n && !EndsUnquoted(line[i])) i += CharLength(line, i);
      field.assign(line.data() + start, i - start);
    }

    i = SkipBlanks(line, i);
    if (i < n && line[i] == ',') {
      i = SkipBlanks(line, i + 1);
      if (i >= n) fields.emplace_back();
    }
  }
}

std::vector<std::string> SplitListLine(std::string_view line) {
  std::vector<std::string> fields;
  SplitListLine(line, fields);
  return fields;
}

std::vector<ListRow> ParseListFile(std::string_view bytes, std::size_t mostFields) {
  std::vector<ListRow> rows;
  // A row takes six fields, so at least ",,,,,\n": a file of bare line ends
  // reserves no more than the rows it could hold.
  constexpr std::size_t kShortestRowBytes = 6;
  rows.reserve(std::min(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')),
                        bytes.size() / kShortestRowBytes) +
               1);
  std::vector<std::string> fields;  // reused: one allocation for all lines
  ForEachLine(bytes, [&rows, &fields, mostFields](std::string_view line) {
    fields.clear();
    SplitListLine(line, fields);
    if (fields.size() < 6 || fields.size() > mostFields) return;
    for (std::string& field : fields)
      if (field.size() > kMaxListFieldBytes)
        field.resize(CutText(field, kMaxListFieldBytes).size());
    ListRow& row = rows.emplace_back();
    row.Title = std::move(fields[0]);
    row.SubItems.assign(std::make_move_iterator(fields.begin() + 1),
                        std::make_move_iterator(fields.end()));
  });
  return rows;
}

void AppendListLine(std::string& out, const ListRow& row) {
  AppendQuoted(out, row.Title);
  for (const std::string& sub : row.SubItems) {
    out.push_back(',');
    AppendSubItem(out, sub);
  }
  out.append("\r\n");
}

std::string FormatListLine(const ListRow& row) {
  std::string out;
  AppendListLine(out, row);
  out.resize(out.size() - 2);
  return out;
}

void AppendListField(std::string& out, std::string_view field) { AppendSubItem(out, field); }

std::int32_t ParsePriceText(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (char c : text) {
    if (c == ' ') break;
    if (c < '0' || c > '9') continue;
    value = value * 10 + (c - '0');
    if (value >= kMax) return static_cast<std::int32_t>(kMax);
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace bw

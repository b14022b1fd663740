#include "ground/ListTools.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "ground/ListFile.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

// Whether `needle` starts at a character of `text`: a trail byte followed by
// the next character's lead byte is never taken for a match.
bool ContainsChar(std::string_view text, std::string_view needle) {
  for (std::size_t i = 0; i + needle.size() <= text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) return true;
    i += IsSjisLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
  }
  return false;
}

const std::string& FieldOf(const ListRow& row, int sub) {
  static const std::string empty;
  if (sub < 0) return row.Title;
  return static_cast<std::size_t>(sub) < row.SubItems.size()
             ? row.SubItems[static_cast<std::size_t>(sub)]
             : empty;
}

std::int64_t NumberOf(const ListRow& row, const TSortField& field) {
  const std::string& text = FieldOf(row, field.Sub);
  return field.Kind == TSortKind::Price ? ParsePriceText(text) : ParseRemainingMinutes(text);
}

int Sign(int c) { return (c > 0) - (c < 0); }

// Bytes `from`..`from` + 7 of a text as one big-endian number (zeros past
// its end): when two such numbers differ they order the texts as the byte
// comparison does.
std::uint64_t PrefixOf(std::string_view text, std::size_t from) {
  std::uint64_t key = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return key;
}

// The first kPrefixBytes bytes as numbers: titles often share their first
// words, so a short prefix would leave most comparisons to the bytes.
constexpr std::size_t kPrefixWords = 4;
constexpr std::size_t kPrefixBytes = kPrefixWords * 8;

struct TTextKey {
  std::array<std::uint64_t, kPrefixWords> Prefix;
  const char* Data;
  std::uint32_t Size;
  std::uint32_t Pos;
  std::string_view Text() const { return {Data, Size}; }
};

// Texts whose prefixes (zeros past the end) match. When one is no longer
// than the prefix, all of it matched and the other's further bytes, if any,
// were zeros: the shorter one is a prefix and comes first. Otherwise the
// bytes past the prefix decide.
int CompareRest(const TTextKey& a, const TTextKey& b) {
  if (a.Size <= kPrefixBytes || b.Size <= kPrefixBytes)
    return (a.Size > b.Size) - (a.Size < b.Size);
  return a.Text().substr(kPrefixBytes).compare(b.Text().substr(kPrefixBytes));
}

struct TNumberKey {
  std::int64_t Value;
  std::uint32_t Pos;
};

std::vector<int> Positions(std::size_t n) {
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
  return order;
}

}  // namespace

std::int64_t ParseRemainingMinutes(std::string_view text) {
  static const std::string minutes = Sj("分");
  static const std::string hours = Sj("時間");
  static const std::string days = Sj("日");
  std::int64_t result = 0;
  const std::int64_t amount = ParsePriceText(text);
  if (ContainsChar(text, minutes)) result = amount;
  if (ContainsChar(text, hours)) result = amount * 60;
  if (ContainsChar(text, days)) result = amount * 1440;
  return result;
}

TSortField SortFieldOf(int listIndex, int sortColumn) {
  switch (sortColumn) {
    case 1: return {TSortKind::Text, -1};
    case 2: return {TSortKind::Text, 0};
    case 3: return {listIndex == 7 ? TSortKind::Text : TSortKind::Price, 1};
    case 4: return {TSortKind::Text, 2};
    case 5: {
      const bool text = listIndex == 3 || listIndex == 4 || listIndex == 6 || listIndex == 7;
      return {text ? TSortKind::Text : TSortKind::Minutes, 3};
    }
    case 6: return {TSortKind::Text, 4};
    default: return {};
  }
}

int CompareListRows(const ListRow& a, const ListRow& b, int listIndex, int sortColumn,
                    bool descending) {
  const TSortField field = SortFieldOf(listIndex, sortColumn);
  int c = 0;
  switch (field.Kind) {
    case TSortKind::None: return 0;
    case TSortKind::Text:
      c = Sign(std::string_view(FieldOf(a, field.Sub)).compare(FieldOf(b, field.Sub)));
      break;
    case TSortKind::Price:
    case TSortKind::Minutes: {
      const std::int64_t x = NumberOf(a, field), y = NumberOf(b, field);
      c = (x > y) - (x < y);
      break;
    }
  }
  return descending ? -c : c;
}

std::vector<int> SortedOrder(const std::vector<ListRow>& rows, int listIndex, int sortColumn,
                             bool descending) {
  const TSortField field = SortFieldOf(listIndex, sortColumn);
  const std::size_t n = rows.size();
  if (field.Kind == TSortKind::None || n < 2 || n > std::numeric_limits<std::uint32_t>::max())
    return Positions(n);
  std::vector<int> order;
  order.reserve(n);
  // Equal keys fall back to the position, so the unstable sort keeps equal
  // rows in their order.
  if (field.Kind == TSortKind::Text) {
    std::vector<TTextKey> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& t = FieldOf(rows[i], field.Sub);
      keys[i] = {{PrefixOf(t, 0), PrefixOf(t, 8), PrefixOf(t, 16), PrefixOf(t, 24)},
                 t.data(),
                 static_cast<std::uint32_t>(std::min<std::size_t>(t.size(), 0xFFFFFFFFu)),
                 static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [descending](const TTextKey& x, const TTextKey& y) {
      const TTextKey& l = descending ? y : x;
      const TTextKey& r = descending ? x : y;
      for (std::size_t w = 0; w < kPrefixWords; ++w)
        if (l.Prefix[w] != r.Prefix[w]) return l.Prefix[w] < r.Prefix[w];
      const int c = CompareRest(l, r);
      if (c != 0) return c < 0;
      return x.Pos < y.Pos;
    });
    for (const TTextKey& k : keys) order.push_back(static_cast<int>(k.Pos));
  } else {
    std::vector<TNumberKey> keys(n);
    for (std::size_t i = 0; i < n; ++i)
      keys[i] = {NumberOf(rows[i], field), static_cast<std::uint32_t>(i)};
    std::sort(keys.begin(), keys.end(), [descending](const TNumberKey& x, const TNumberKey& y) {
      if (x.Value != y.Value) return descending ? y.Value < x.Value : x.Value < y.Value;
      return x.Pos < y.Pos;
    });
    for (const TNumberKey& k : keys) order.push_back(static_cast<int>(k.Pos));
  }
  return order;
}

std::int32_t ListTotal(const std::vector<ListRow>& rows) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t total = 0;
  for (const ListRow& row : rows) {
    total += ParsePriceText(FieldOf(row, 1));
    if (total >= kMax) return static_cast<std::int32_t>(kMax);
  }
  return static_cast<std::int32_t>(total);
}

}  // namespace bw

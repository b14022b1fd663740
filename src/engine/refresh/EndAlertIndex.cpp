#include "engine/refresh/EndAlertIndex.h"

#include <algorithm>
#include <optional>

namespace bw {
namespace {

// The ten digits of a text in clock form "mm/dd hh:nn:ss" (as FormatClockText
// writes it) as one number; nullopt for a text of any other form, which no
// alert text equals.
std::optional<std::uint64_t> ClockKey(std::string_view t) {
  static constexpr std::string_view kForm = "00/00 00:00:00";
  if (t.size() != kForm.size()) return std::nullopt;
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    if (kForm[i] == '0') {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      key = key * 10 + static_cast<std::uint64_t>(t[i] - '0');
    } else if (t[i] != kForm[i]) {
      return std::nullopt;
    }
  }
  return key;
}

}  // namespace

void TEndAlertIndex::Rebuild(const std::vector<ListRow>& rows) {
  entries.clear();
  const std::size_t count = std::min(rows.size(), std::size_t{1} << kRowBits);
  for (std::size_t row = 0; row < count; ++row) {
    const std::vector<std::string>& subs = rows[row].SubItems;
    if (subs.size() <= TSubItem::kEndTime) continue;
    if (const auto key = ClockKey(subs[TSubItem::kEndTime]))
      entries.push_back(*key << kRowBits | row);
  }
  std::sort(entries.begin(), entries.end());
  entries.shrink_to_fit();
}

std::vector<int> TEndAlertIndex::RowsEndingAt(std::string_view alertText) const {
  std::vector<int> rows;
  const auto key = ClockKey(alertText);
  if (!key) return rows;
  const auto first = std::lower_bound(entries.begin(), entries.end(), *key << kRowBits);
  const auto last = std::lower_bound(first, entries.end(), (*key + 1) << kRowBits);
  for (auto it = first; it != last; ++it)
    rows.push_back(static_cast<int>(*it & ((std::uint64_t{1} << kRowBits) - 1)));
  return rows;
}

}  // namespace bw

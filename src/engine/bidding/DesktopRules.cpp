/*
 * Decides from the reservation rows how long the machine stays awake, which bid comes next and
 * which were missed. One reading of a row, its state and its second, serves both the full scan and
 * the index, so the two judge rows alike. The index keeps a map by row key and two ordered sets in
 * step; each update erases the row's old entries before adding new ones, and the queries only walk
 * the sets.
 */
#include "engine/bidding/DesktopRules.h"

#include <algorithm>

#include "engine/bidding/ReservationRules.h"

namespace bw {

namespace {

// A row's second, when it is one that can hold the machine awake.
std::optional<std::int64_t> HoldSecond(const ListRow& row, std::string_view waitingState,
                                       std::string_view firingState, std::int64_t nowCivil,
                                       bool& waiting) {
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  const auto& s = row.SubItems;
  if (s.size() <= kState) return std::nullopt;
  // Written for the caller even when the row is then refused; it tells a waiting row from a firing
  // one, which hold under different conditions.
  waiting = s[kState] == waitingState;
  if (!waiting && s[kState] != firingState) return std::nullopt;
  return NearestClockSeconds(s[kTime], nowCivil);
}

}  // namespace

std::optional<std::int64_t> KeepAwakeUntil(const std::vector<ListRow>& rows,
                                           std::string_view waitingState,
                                           std::string_view firingState, std::int64_t nowCivil) {
  std::optional<std::int64_t> until;
  for (const ListRow& r : rows) {
    bool waiting = false;
    const auto second = HoldSecond(r, waitingState, firingState, nowCivil, waiting);
    if (!second) continue;
    const std::int64_t end = *second + kBidInFlightSeconds;
    // A waiting row counts only while its second is ahead, a firing one until its end. With now
    // 1000 and a second of 800, the end is 1100: a firing row holds until 1100, a waiting one was
    // missed and holds nothing.
    if ((waiting ? *second > nowCivil : end > nowCivil)) until = std::max(until.value_or(end), end);
  }
  return until;
}

TKeepAwakeIndex::TKeepAwakeIndex(std::string waitingState, std::string firingState)
    : waitingState(std::move(waitingState)), firingState(std::move(firingState)) {}

void TKeepAwakeIndex::Rebuild(const std::vector<ListRow>& rows, std::int64_t nowCivil) {
  holds.clear();
  ends.clear();
  waitingSeconds.clear();
  for (const ListRow& r : rows) Update(r, nowCivil);
}

void TKeepAwakeIndex::Update(const ListRow& row, std::int64_t nowCivil) {
  // The old entries go first, since the sets are ordered by second and a changed time would leave
  // the former one behind. A row that now shows a result is thereby just removed.
  Erase(row.Key);
  bool waiting = false;
  const auto second = HoldSecond(row, waitingState, firingState, nowCivil, waiting);
  if (!second) return;
  holds.emplace(row.Key, THold{*second, waiting});
  ends.emplace(*second + kBidInFlightSeconds, row.Key);
  if (waiting) waitingSeconds.emplace(*second, row.Key);
}

void TKeepAwakeIndex::Erase(std::uint64_t key) {
  const auto it = holds.find(key);
  if (it == holds.end()) return;
  // The set entries are rebuilt from the stored second, so the sum must match the one in Update.
  // For a firing row the erase from waitingSeconds finds nothing, which does no harm.
  ends.erase({it->second.second + kBidInFlightSeconds, key});
  waitingSeconds.erase({it->second.second, key});
  holds.erase(it);
}

std::optional<std::int64_t> TKeepAwakeIndex::Until(std::int64_t nowCivil) const {
  // From the latest end down; below an end already past nothing holds. A
  // waiting row whose second went by (missed) holds nothing either.
  for (auto it = ends.rbegin(); it != ends.rend() && it->first > nowCivil; ++it)
    if (const THold& h = holds.at(it->second); !h.waiting || h.second > nowCivil) return it->first;
  return std::nullopt;
}

std::optional<std::int64_t> TKeepAwakeIndex::NextWaiting(std::int64_t fromCivil) const {
  // Key 0 is the lowest possible, so rows due exactly at fromCivil are included.
  const auto it = waitingSeconds.lower_bound({fromCivil, 0});
  if (it == waitingSeconds.end()) return std::nullopt;
  return it->first;
}

std::optional<TKeepAwakeIndex::TWaiting> TKeepAwakeIndex::NextWaitingRow(
    std::int64_t fromCivil) const {
  const auto it = waitingSeconds.lower_bound({fromCivil, 0});
  if (it == waitingSeconds.end()) return std::nullopt;
  return TWaiting{it->first, it->second};
}

std::vector<TKeepAwakeIndex::TWaiting> TKeepAwakeIndex::WaitingBetween(std::int64_t fromCivil,
                                                                       std::int64_t toCivil) const {
  std::vector<TWaiting> found;
  for (auto it = waitingSeconds.lower_bound({fromCivil, 0});
       it != waitingSeconds.end() && it->first <= toCivil; ++it)
    found.push_back({it->first, it->second});
  return found;
}

std::vector<int> MissedReservationRows(const std::vector<ListRow>& rows,
                                       std::string_view waitingState, std::int64_t nowCivil) {
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  std::vector<int> missed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& s = rows[i].SubItems;
    if (s.size() <= kState || s[kState] != waitingState) continue;
    const auto second = NearestClockSeconds(s[kTime], nowCivil);
    // A second equal to now is not missed yet; exactly kMissedWindowSeconds back still is.
    if (second && *second < nowCivil && nowCivil - *second <= kMissedWindowSeconds)
      missed.push_back(static_cast<int>(i));
  }
  return missed;
}

}  // namespace bw

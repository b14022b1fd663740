/*
 * Scans the reservation rows for those in a given state and weighs each clock time against the
 * present second. Both functions keep no state and pass over rows that are too short or whose time
 * cannot be read.
 */
#include "operations/DesktopRules.h"

#include <algorithm>

#include "operations/ReservationRules.h"

namespace bw {

std::optional<std::int64_t> KeepAwakeUntil(const std::vector<ListRow>& rows, std::string_view waitingState,
                                           std::string_view firingState, std::int64_t nowCivil) {
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  std::optional<std::int64_t> until;
  for (const ListRow& r : rows) {
    const auto& s = r.SubItems;
    if (s.size() <= kState) continue;
    const bool waiting = s[kState] == waitingState;
    if (!waiting && s[kState] != firingState) continue;
    const auto second = NearestClockSeconds(s[kTime], nowCivil);
    if (!second) continue;
    const std::int64_t end = *second + kBidInFlightSeconds;
    // The latest end wins. For a second of 1000 the end is 1300: a waiting row counts while now is
    // below 1000, a firing one while now is below 1300.
    if ((waiting ? *second > nowCivil : end > nowCivil)) until = std::max(until.value_or(end), end);
  }
  return until;
}

std::vector<int> MissedReservationRows(const std::vector<ListRow>& rows, std::string_view waitingState,
                                       std::int64_t nowCivil) {
  constexpr std::size_t kTime = TReservationColumn::kTime, kState = TReservationColumn::kState;
  std::vector<int> missed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& s = rows[i].SubItems;
    if (s.size() <= kState || s[kState] != waitingState) continue;
    const auto second = NearestClockSeconds(s[kTime], nowCivil);
    // A row due this very second is not yet missed; one exactly 30 days back still is.
    if (second && *second < nowCivil && nowCivil - *second <= kMissedWindowSeconds)
      missed.push_back(static_cast<int>(i));
  }
  return missed;
}

}  // namespace bw

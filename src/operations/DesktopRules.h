#pragma once
// What the reservation list asks of the desktop, free of Qt: how long the
// machine must stay awake for it, and which reservations were missed while
// the program was not running. Times are local civil seconds, as in
// ReservationRules; the rows' clock texts are read in the nearest year.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/ListRow.h"

namespace bw {

// A fired reservation's bid may take this long (both requests, a queue of
// others due in the same second, time-outs): the machine stays awake for it.
inline constexpr std::int64_t kBidInFlightSeconds = 300;
// A waiting reservation whose second lies at most this far back was missed.
inline constexpr std::int64_t kMissedWindowSeconds = 30 * 86400;

// The civil second until which the machine must stay awake, or nullopt when
// nothing calls for it: a row reading `waitingState` with its second still
// ahead, or reading `firingState` with its second less than
// kBidInFlightSeconds back, holds it until kBidInFlightSeconds past that
// second. A result written into the row ends its hold at once.
std::optional<std::int64_t> KeepAwakeUntil(const std::vector<ListRow>& rows, std::string_view waitingState,
                                           std::string_view firingState, std::int64_t nowCivil);

// Rows reading `waitingState` whose second lies behind `nowCivil`, at most
// kMissedWindowSeconds back, from the top.
std::vector<int> MissedReservationRows(const std::vector<ListRow>& rows, std::string_view waitingState,
                                       std::int64_t nowCivil);

}  // namespace bw

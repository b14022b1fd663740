#pragma once
// What the reservation list asks of the desktop, free of Qt: how long the
// machine must stay awake for it, and which reservations were missed while
// the program was not running. Times are local civil seconds, as in
// ReservationRules; the rows' clock texts are read in the nearest year.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ground/ListRow.h"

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
std::optional<std::int64_t> KeepAwakeUntil(const std::vector<ListRow>& rows,
                                           std::string_view waitingState,
                                           std::string_view firingState, std::int64_t nowCivil);

// KeepAwakeUntil of a list of thousands that changes a row at a time (a bid
// fired, its result), kept up row by row instead of reading every row at each
// change. A row's second is read in the year nearest the moment it is given;
// Rebuild reads them all again.
class TKeepAwakeIndex final {
public:
  TKeepAwakeIndex(std::string waitingState, std::string firingState);
  void Rebuild(const std::vector<ListRow>& rows, std::int64_t nowCivil);
  // A row added or changed, known by its key.
  void Update(const ListRow& row, std::int64_t nowCivil);
  void Erase(std::uint64_t key);
  // What KeepAwakeUntil gives for the rows as they were given.
  std::optional<std::int64_t> Until(std::int64_t nowCivil) const;
  // The earliest second, not before `fromCivil`, of a row reading the
  // waiting state: the next bid to fire (the quiet window asks it often).
  std::optional<std::int64_t> NextWaiting(std::int64_t fromCivil) const;
  // The same with its row's key (of rows due together, the one added first).
  struct TWaiting {
    std::int64_t Second;
    std::uint64_t Key;
  };
  std::optional<TWaiting> NextWaitingRow(std::int64_t fromCivil) const;
  // The rows waiting for a second from `fromCivil` to `toCivil`, both
  // included, earliest first: as many look-ups as rows found.
  std::vector<TWaiting> WaitingBetween(std::int64_t fromCivil, std::int64_t toCivil) const;

private:
  struct THold {
    std::int64_t second;
    bool waiting;
  };
  std::string waitingState, firingState;
  std::unordered_map<std::uint64_t, THold> holds;                   // by row key
  std::set<std::pair<std::int64_t, std::uint64_t>> ends;            // hold end, row key
  std::set<std::pair<std::int64_t, std::uint64_t>> waitingSeconds;  // second, row key
};

// Rows reading `waitingState` whose second lies behind `nowCivil`, at most
// kMissedWindowSeconds back, from the top.
std::vector<int> MissedReservationRows(const std::vector<ListRow>& rows,
                                       std::string_view waitingState, std::int64_t nowCivil);

}  // namespace bw

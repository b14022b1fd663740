#pragma once
// The arithmetic of scheduled bids, free of Qt: reservation times from end
// times and lead times and back, and which rows a tick fires. Times are
// local civil seconds (days since 1970-01-01 x 86400 + time of day); the
// clock texts carry no year, so the caller says which year they fall in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ground/ListRow.h"

#include "engine/run/BidForms.h"

namespace bw {

// Sub-items of a reservation row.
struct TReservationColumn {
  static constexpr int kAuctionId = 0, kEndTime = 1, kAmount = 2, kTime = 3, kState = 4,
                       kQuantity = 5;
  // Only rows of a group have it (GroupRules.h): a file without groups is
  // written as it was read.
  static constexpr int kGroup = 6;
};

// "mm/dd hh:nn:ss" (seconds may be left out, as the platform's parser
// allows; one or two digits a field) read in `year`: civil seconds. nullopt
// when it is not a date and time of that year (02/29 outside a leap year,
// 13/01, 24:00).
std::optional<std::int64_t> ReadClockSeconds(std::string_view text, int year);
// Civil seconds as "mm/dd hh:nn:ss"; the year is dropped.
std::string ClockTextOfSeconds(std::int64_t civilSeconds);

// The end time less hours, minutes and seconds, as a clock text. Whole
// seconds throughout, so 23:30 less 15 minutes is 23:15:00 and never
// 23:14:59. No range checks: 999 hours, 99 seconds and negative values are
// taken as they are. nullopt when the end time cannot be read.
std::optional<std::string> ReservationTime(std::string_view endTime, int year, std::int64_t hours,
                                           std::int64_t minutes, std::int64_t seconds);

// The lead time that separates a row's end time from its reservation time.
// Both texts lack the year: the reservation is taken in the year that puts
// it nearest the end, so 12/31 23:55:00 before 01/01 00:10:00 is 15
// minutes, not a year. nullopt when either cannot be read.
std::optional<TLeadTime> LeadTimeOf(std::string_view endTime, std::string_view reservationTime,
                                    int year);

// The rows that fire in a tick that looks at the seconds `dueTexts` (clock
// texts, earliest first): rows reading `waitingState` whose reservation time
// is one of them, by second and then from the top. Rows in any other state
// never fire, so a second looked at twice fires nothing twice.
std::vector<int> DueReservationRows(const std::vector<ListRow>& rows,
                                    const std::vector<std::string>& dueTexts,
                                    std::string_view waitingState);

// The moment a yearless clock text stands for near `aroundCivil`: read in
// that moment's year, the year before or the year after, whichever is
// nearest. nullopt when it is no date and time in any of them.
std::optional<std::int64_t> NearestClockSeconds(std::string_view text, std::int64_t aroundCivil);
// The year of civil seconds.
int CivilYear(std::int64_t civilSeconds);

// Whether some row reading `waitingState` has its reservation second still
// ahead of `nowCivil` (nearest reading of its text): a bid that is to fire.
// Rows waiting with their second behind them are missed, never fired.
bool AnyReservationWaiting(const std::vector<ListRow>& rows, std::string_view waitingState,
                           std::int64_t nowCivil);

}  // namespace bw

#pragma once
// The rehearsal before a scheduled bid, free of Qt: when a waiting
// reservation is rehearsed, and what each of its checks makes of what it
// found. Every problem is a CP932 line that says what would make the bid
// fail while there is still time to act. Times are local civil seconds, as
// in ReservationRules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/readers/ItemPage.h"

namespace bw {

// No rehearsal step starts this close to its bid's second: the requests and
// the time server's exchange are over long before the quiet window opens.
inline constexpr std::int64_t kRehearsalCutoffSeconds = 20;

// The seconds ahead of `nowCivil` whose waiting reservations are to be
// rehearsed now with a lead of `leadMinutes` (0 or less: none): from the
// cut-off to the lead. A reservation made inside the lead is rehearsed at
// once; one already inside the cut-off never is.
struct TRehearsalSpan {
  std::int64_t From = 0, To = -1;  // inclusive; empty when To < From
};
TRehearsalSpan RehearsalSpan(std::int64_t nowCivil, int leadMinutes);

// "26,000円".
std::string YenText(std::int64_t yen);

// The bidding list's header names `pageId` (empty: nobody); the bid goes out
// as `loginId`. nullopt when that is the one signed in.
std::optional<std::string> SignInProblem(bool pageRead, std::string_view pageId,
                                         std::string_view loginId);

// The item page (nullptr: it could not be read) against the bid's amount
// text: the auction must still run and its current price lie below the
// amount.
std::optional<std::string> ItemProblem(const TItemDetail* detail, std::string_view amount);

// A host of the auction's group: answered (any status below 500) or not.
std::optional<std::string> HostProblem(std::string_view host, bool answered);
// "ホスト host 応答 12.3ミリ秒", for the log.
std::string RoundTripLine(std::string_view host, std::int64_t micros);

// The time server's exchange: no answer, or an offset the clock was not set
// by (a correction beyond what is ever applied).
std::optional<std::string> ClockProblem(bool answered, bool offsetTooLarge,
                                        std::int64_t offsetMicros);

// The row's tooltip and the notice's second line: every problem, one a line.
std::string ProblemsText(const std::vector<std::string>& problems);

}  // namespace bw

#pragma once
// What the window shows of the next bid to fire, free of Qt: the time left
// as the person reads it, and the line of the status bar and the tray.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/run/BidForms.h"

namespace bw {

// "あと 12秒", "あと 3分12秒", "あと 2時間05分", "あと 3日 4時間" (CP932); "まもなく"
// at or past the second. Below an hour it counts every second; above, the
// seconds would only flicker and are left out.
std::string CountdownText(std::int64_t secondsLeft);

// "次の入札 あと 3分12秒 「title」" (CP932): the countdown first, so that a
// long title cut by a narrow panel still leaves it readable.
std::string NextBidText(std::string_view title, std::int64_t secondsLeft);

// The reservation dialog's line under the lead time: "入札時刻 07/20 23:15:00",
// the second the bid will fire for the end time (read in `year`) less the
// lead, or "入札時刻 -" while the end time cannot be read.
std::string FireTimeText(std::string_view endTime, int year, const TLeadTime& lead);

}  // namespace bw

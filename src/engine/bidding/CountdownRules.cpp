/*
 * Turns the seconds left, a row's title and a lead time into CP932 lines for display, keeping no
 * state between calls.
 */
#include "engine/bidding/CountdownRules.h"

#include <cstdio>

#include "engine/bidding/ReservationRules.h"
#include "ground/SjisText.h"

namespace bw {

// From a minute up two units are shown, rounded down: 3725 gives 1時間02分 (3725 / 60 % 60 = 2) and
// 90000 gives 1日 1時間 (90000 / 3600 % 24 = 1).
std::string CountdownText(std::int64_t s) {
  if (s <= 0) return Sj("まもなく");
  char text[64];
  if (s < 60)
    std::snprintf(text, sizeof text, "あと %lld秒", static_cast<long long>(s));
  else if (s < 3600)
    std::snprintf(text, sizeof text, "あと %lld分%02lld秒", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
  else if (s < 86400)
    std::snprintf(text, sizeof text, "あと %lld時間%02lld分", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60));
  else
    std::snprintf(text, sizeof text, "あと %lld日 %lld時間", static_cast<long long>(s / 86400),
                  static_cast<long long>(s / 3600 % 24));
  return Sj(text);
}

// The title goes in unconverted, so it must be CP932 already.
std::string NextBidText(std::string_view title, std::int64_t secondsLeft) {
  return Sj("次の入札 ") + CountdownText(secondsLeft) + Sj(" 「") + std::string(title) + Sj("」");
}

std::string FireTimeText(std::string_view endTime, int year, const TLeadTime& lead) {
  static const std::string label = Sj("入札時刻 ");
  const auto time = ReservationTime(endTime, year, lead.Hour, lead.Min, lead.Sec);
  return label + (time ? *time : std::string("-"));
}

}  // namespace bw

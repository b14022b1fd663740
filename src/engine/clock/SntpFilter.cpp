/*
 * Ranks SNTP exchanges by round trip, bounds their error and limits the wait for each. The choice
 * and the bound share one clamped round trip, so a negative one counts as zero in both.
 */
#include "engine/clock/SntpFilter.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace bw {

std::int64_t SntpRoundTripForChoice(const TSntpMeasure& m) {
  return std::max<std::int64_t>(m.roundTripMicros, 0);
}

std::int64_t SntpErrorBoundMicros(const TSntpMeasure& m) {
  // Adding 1 before halving rounds up: 7 microseconds give 4.
  return (SntpRoundTripForChoice(m) + 1) / 2;
}

std::optional<std::size_t> ChooseSntpExchange(std::span<const TSntpMeasure> answered) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < answered.size(); ++i)
    if (!best || SntpRoundTripForChoice(answered[i]) < SntpRoundTripForChoice(answered[*best]))
      best = i;
  return best;
}

std::int64_t SntpPatienceMicros(std::optional<std::int64_t> best, std::int64_t remainingMicros,
                                bool last) {
  const std::int64_t remaining = std::max<std::int64_t>(remainingMicros, 0);
  // A best of 30000 gives a wait of 50000 microseconds, or what remains if that is less.
  if (best) return std::min(std::max<std::int64_t>(*best, 0) + kSntpHoldSlackMicros, remaining);
  return last ? remaining : std::min(kSntpFirstPatienceMicros, remaining);
}

std::string SntpBoundText(std::int64_t boundMicros) {
  // Rounds up to tenths of a millisecond: 601 microseconds give 7, shown as "0.7", and 0 is raised
  // to 1.
  const std::int64_t tenths = std::max<std::int64_t>((boundMicros + 99) / 100, 1);
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%lld", static_cast<long long>(tenths / 10),
                static_cast<long long>(tenths % 10));
  return text;
}

}  // namespace bw

#pragma once
// The choice among several SNTP exchanges, as pure functions: the one with
// the shortest round trip wins (NTP's clock filter), because the offset of
// an exchange can be wrong by at most half its round trip, whatever the
// wire did; and how long each exchange may wait for its answer within the
// adjustment's time-out.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/clock/SntpPacket.h"

namespace bw {

// Exchanges one adjustment makes.
inline constexpr int kSntpExchanges = 4;

// The round trip as a bound counts it: a negative one is rounding (or a
// server's hold misread) and counts as none, as NTP clamps its delay.
std::int64_t SntpRoundTripForChoice(const TSntpMeasure& m);

// How far the offset of `m` can be from the server's time: half its round
// trip, rounded up to the microsecond.
std::int64_t SntpErrorBoundMicros(const TSntpMeasure& m);

// The index of the exchange with the shortest round trip; the earlier one
// of two alike. None when there is none.
std::optional<std::size_t> ChooseSntpExchange(std::span<const TSntpMeasure> answered);

// Before any answer, an exchange waits this long before the next is sent
// (ntpdate's wait per sample is of this order), and the last one for the
// rest of the time-out.
inline constexpr std::int64_t kSntpFirstPatienceMicros = 1000000;
// Once an answer is in, a later exchange is only worth waiting for while it
// could still be shorter, the last one too: the best round trip so far,
// and this for the server's own hold and the event loop's delay in
// reading it.
inline constexpr std::int64_t kSntpHoldSlackMicros = 20000;

// How long the exchange about to be sent may wait for its answer:
// `remainingMicros` is what is left of the whole time-out, `best` the
// shortest round trip answered so far, `last` whether no other follows.
std::int64_t SntpPatienceMicros(std::optional<std::int64_t> best, std::int64_t remainingMicros,
                                bool last);

// The bound as the log shows it, in milliseconds to one decimal, rounded up
// so that it is never shown smaller than it is ("0.7"; "0.1" at least).
std::string SntpBoundText(std::int64_t boundMicros);

}  // namespace bw

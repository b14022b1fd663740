#pragma once
// The SNTP packet and the time arithmetic of one exchange, as pure functions:
// building the request, checking an answer, turning the four timestamps into
// an offset and a round trip, and the summer-time rule of the value set.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bw {

constexpr std::size_t kSntpPacketSize = 48;
using TSntpPacket = std::array<unsigned char, kSntpPacketSize>;

// NTP timestamps are 32.32 fixed-point seconds since 1900. The 32-bit seconds
// wrap on 2036-02-07; a value with the top bit clear is taken as the era after
// that (no answer of a working server comes from before 1968).
std::int64_t UnixSecondsFromNtpSeconds(std::uint32_t ntpSeconds);
std::int64_t UnixMicrosFromNtp(std::uint64_t ntp);
std::uint64_t NtpFromUnixMicros(std::int64_t unixMicros);

// Leap indicator 0, version 4, mode 3 (client), everything else zero but the
// Transmit Timestamp, which carries our send time: the server echoes it as its
// Originate Timestamp, which ties its answer to this request. Servers answer
// in the version they were asked in, and only versions 3 and 4 are taken.
TSntpPacket BuildSntpRequest(std::uint64_t transmit);

enum class TSntpAnswerCheck {
  Ok,
  TooShort,
  NotServerMode,
  WrongOriginate,  // not the answer to our request
  Unsynchronised,  // leap indicator 3: the server does not know the time
  BadStratum,      // 0 (kiss-o'-death) or 16 and above
  BadVersion,      // neither 3 nor 4
  ZeroTimestamp,   // no receive or transmit time: nothing a working server sends
};

struct TSntpAnswer {
  std::uint64_t receive = 0;   // T2, server's time when our request arrived
  std::uint64_t transmit = 0;  // T3, server's time when it answered
};

// Whether `bytes` answers the request sent with `ourTransmit`; the server's
// two timestamps on success.
TSntpAnswerCheck CheckSntpAnswer(std::string_view bytes, std::uint64_t ourTransmit,
                                 TSntpAnswer& answer);

struct TSntpMeasure {
  std::int64_t offsetMicros = 0;     // server clock minus ours
  std::int64_t roundTripMicros = 0;  // time on the wire, the server's hold left out
  std::int64_t serverMicros = 0;     // T3 as Unix microseconds
};

// The standard SNTP arithmetic: offset ((T2 - T1) + (T3 - T4)) / 2, round trip
// (T4 - T1) - (T3 - T2). T1 and T4 are our send and receive times (Unix
// microseconds), T2 and T3 the answer's timestamps.
TSntpMeasure MeasureSntp(std::int64_t t1, const TSntpAnswer& answer, std::int64_t t4);

// Seconds subtracted from the server's time for a summer-time choice (0
// automatic, 1 none, 2 always one hour). The clock is set in UTC here, and the
// zone rules apply daylight saving once, so "automatic" subtracts nothing.
std::int64_t SummerTimeSubtraction(std::int32_t choice);

// The Unix seconds to set for a transmit-seconds field and a summer-time
// choice; none when the result is not after 1970.
std::optional<std::int64_t> AdjustedServerSeconds(std::uint32_t ntpSeconds, std::int32_t choice);

// A port text as the exchange reads it: decimal digits only, 1 to 65535.
std::optional<std::uint16_t> ParseSntpPort(std::string_view text);

// An offset beyond this is never applied (the panic threshold of the
// reference NTP daemon): a server that far off is broken or hostile, and a
// step of that size would silence every waiting reservation.
constexpr std::int64_t kSntpPanicMicros = std::int64_t{1000} * 1000000;
bool SntpOffsetTooLarge(std::int64_t offsetMicros);

// Host texts longer than this are refused (the host buffer held 255 bytes).
constexpr std::size_t kSntpHostLimit = 255;

}  // namespace bw

/*
 * Translates between the big-endian packet, 32.32 fixed-point NTP time and signed Unix
 * microseconds, keeping no state. A send time goes through NtpFromUnixMicros into
 * BuildSntpRequest; CheckSntpAnswer looks for the same 64 bits in the reply and hands over two
 * server stamps, which MeasureSntp combines with the local times. The answer is filled only on Ok,
 * so the check has to come before the measurement.
 */
#include "engine/clock/SntpPacket.h"

namespace bw {
namespace {

constexpr std::int64_t kNtpToUnix = 2208988800;  // 1900-01-01 to 1970-01-01
constexpr std::int64_t kEra = std::int64_t{1} << 32;

std::uint32_t Get32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

std::uint64_t Get64(const unsigned char* p) {
  return (std::uint64_t{Get32(p)} << 32) | Get32(p + 4);
}

void Put64(unsigned char* p, std::uint64_t v) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(v);
    v >>= 8;
  }
}

// Floor division, so that times before 1970 split into seconds and a
// fraction the same way as times after.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division truncates toward zero, so unlike signs with a remainder need one step down: -1 /
  // 1000000 gives 0, then -1, which leaves NtpFromUnixMicros 999999 microseconds rather than -1.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t UnixSecondsFromNtpSeconds(std::uint32_t ntpSeconds) {
  std::int64_t s = ntpSeconds;
  // Seconds 0 become 4294967296 - 2208988800 = 2085978496, in 2036, while 0x80000000 gets no era
  // added and gives -61505152, in 1968.
  if ((ntpSeconds & 0x80000000u) == 0) s += kEra;
  return s - kNtpToUnix;
}

std::int64_t UnixMicrosFromNtp(std::uint64_t ntp) {
  const std::int64_t seconds = UnixSecondsFromNtpSeconds(static_cast<std::uint32_t>(ntp >> 32));
  const std::uint64_t fraction = ntp & 0xFFFFFFFFu;
  // Rounded to the nearest microsecond.
  const auto micros =
      static_cast<std::int64_t>((fraction * 1000000 + (std::uint64_t{1} << 31)) >> 32);
  // A fraction of 0xFFFFFFFF rounds up to 1000000, and the addition carries it into the next
  // second.
  return seconds * 1000000 + micros;
}

std::uint64_t NtpFromUnixMicros(std::int64_t unixMicros) {
  const std::int64_t seconds = FloorDiv(unixMicros, 1000000);
  const auto micros = static_cast<std::uint64_t>(unixMicros - seconds * 1000000);
  // The cast keeps the low 32 bits, so the count starts again at 0 in 2036, as
  // UnixSecondsFromNtpSeconds expects.
  const auto ntpSeconds =
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds + kNtpToUnix));
  // At most 999999 microseconds go in, so the quotient stays below 2^32 and cannot spill into the
  // seconds; 500000 gives 0x80000000.
  const std::uint64_t fraction = ((micros << 32) + 500000) / 1000000;
  return (std::uint64_t{ntpSeconds} << 32) + fraction;
}

TSntpPacket BuildSntpRequest(std::uint64_t transmit) {
  TSntpPacket packet{};
  packet[0] = 0x23;
  Put64(packet.data() + 40, transmit);
  return packet;
}

TSntpAnswerCheck CheckSntpAnswer(std::string_view bytes, std::uint64_t ourTransmit,
                                 TSntpAnswer& answer) {
  // The reads below reach byte 47 at most; a longer datagram passes and its tail is ignored.
  if (bytes.size() < kSntpPacketSize) return TSntpAnswerCheck::TooShort;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if ((p[0] & 7) != 4) return TSntpAnswerCheck::NotServerMode;
  if (Get64(p + 24) != ourTransmit) return TSntpAnswerCheck::WrongOriginate;
  if ((p[0] >> 6) == 3) return TSntpAnswerCheck::Unsynchronised;
  if (p[1] < 1 || p[1] > 15) return TSntpAnswerCheck::BadStratum;
  if (const int version = (p[0] >> 3) & 7; version != 3 && version != 4)
    return TSntpAnswerCheck::BadVersion;
  const std::uint64_t receive = Get64(p + 32), transmit = Get64(p + 40);
  // Zero would otherwise convert to a date in 2036.
  if (receive == 0 || transmit == 0) return TSntpAnswerCheck::ZeroTimestamp;
  answer.receive = receive;
  answer.transmit = transmit;
  return TSntpAnswerCheck::Ok;
}

TSntpMeasure MeasureSntp(std::int64_t t1, const TSntpAnswer& answer, std::int64_t t4) {
  const std::int64_t t2 = UnixMicrosFromNtp(answer.receive);
  const std::int64_t t3 = UnixMicrosFromNtp(answer.transmit);
  TSntpMeasure m;
  // Halved before adding: two differences of far-apart clocks cannot overflow.
  const std::int64_t a = t2 - t1, b = t3 - t4;
  // The last term returns what halving two odd numbers drops: 3 and 5 give 1 + 2 + 1 = 4.
  m.offsetMicros = a / 2 + b / 2 + (a % 2 + b % 2) / 2;
  m.roundTripMicros = (t4 - t1) - (t3 - t2);
  m.serverMicros = t3;
  return m;
}

bool SntpOffsetTooLarge(std::int64_t offsetMicros) {
  return offsetMicros > kSntpPanicMicros || offsetMicros < -kSntpPanicMicros;
}

std::int64_t SummerTimeSubtraction(std::int32_t choice) { return choice == 2 ? 3600 : 0; }

std::optional<std::int64_t> AdjustedServerSeconds(std::uint32_t ntpSeconds, std::int32_t choice) {
  const std::int64_t value = UnixSecondsFromNtpSeconds(ntpSeconds) - SummerTimeSubtraction(choice);
  if (value <= 0) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> ParseSntpPort(std::string_view text) {
  // Five digits reach 99999 at most, so port cannot overflow; 00080 is read as 80, 000080 is
  // refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

}  // namespace bw

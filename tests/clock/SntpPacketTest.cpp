/*
 * Checks the SNTP arithmetic and byte layout on fixed values, with no socket and no clock read.
 * Times enter as Unix microseconds and are turned into 64-bit NTP stamps, whole seconds in the
 * upper 32 bits and the fraction in the lower 32. Answer() lays such stamps out as a 48-byte
 * packet for the answer check, while the measuring tests skip the bytes and hand over the two
 * server stamps directly. The remaining tests cover the request, the summer time choice and the
 * port text.
 */
#include "engine/clock/SntpPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace bw {
namespace {

// In microseconds, the unit the stamp conversions take. kNewYear2025 below is in seconds, so it is
// multiplied by this before it is converted.
constexpr std::int64_t kSecond = 1000000;
// 2025-01-01 00:00:00 UTC
constexpr std::int64_t kNewYear2025 = 1735689600;

// A server's answer to a request sent with `originate`, as the bytes arrive.
std::string Answer(std::uint64_t originate, std::uint64_t t2, std::uint64_t t3,
                   unsigned char head = 0x24, unsigned char stratum = 2) {
  std::string bytes(48, '\0');
  // The first byte packs leap indicator (2 bits), version (3) and mode (3). The default 0x24 is 00
  // 100 100: no leap warning, version 4, mode 4 (server).
  bytes[0] = static_cast<char>(head);
  bytes[1] = static_cast<char>(stratum);
  // Writes the lowest byte at at + 7 and shifts down toward `at`, so the value lands in network
  // byte order whatever the byte order of the machine.
  auto put = [&](int at, std::uint64_t v) {
    for (int i = 7; i >= 0; --i, v >>= 8)
      bytes[static_cast<std::size_t>(at + i)] = static_cast<char>(v & 0xFF);
  };
  // Originate, receive and transmit stamps at their places in the packet. The bytes not written
  // stay zero.
  put(24, originate);
  put(32, t2);
  put(40, t3);
  return bytes;
}

TEST(SntpTime, SecondsAreConvertedIn64BitsWithTheEraRule) {
  struct Case {
    const char* what;
    std::uint32_t ntpSeconds;
    std::int64_t unixSeconds;
  };
  // With the top bit set, 2208988800 is subtracted: 3944678400 gives 1735689600. With it clear,
  // 2^32 is added first, so 0 gives 4294967296 - 2208988800 = 2085978496. The sum does not fit in
  // 32 bits, hence the 64-bit arithmetic.
  const Case cases[] = {
      {"2025-01-01, top bit set: the era before 2036", 3944678400u, kNewYear2025},
      {"1970", 2208988800u, 0},
      {"last second of era 0", 0xFFFFFFFFu, 2085978495LL},
      {"first second of era 1 (2036-02-07 06:28:16)", 0u, 2085978496},
      {"2040, top bit clear", 126230400u, 2085978496LL + 126230400},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnixSecondsFromNtpSeconds(c.ntpSeconds), c.unixSeconds) << c.what;
}

TEST(SntpTime, FractionsRoundTripToTheMicrosecond) {
  // A microsecond is about 4294.97 fraction units. Cutting off in both directions would lose it:
  // 4294 units are 0.9998 us, which would read back as 0. The -1 lies before 1970, where the
  // second has to round down to -1 with a fraction of 999999 us.
  for (std::int64_t micros : {std::int64_t{0}, kNewYear2025 * kSecond + 1,
                              kNewYear2025 * kSecond + 999999, kNewYear2025 * kSecond + 345000,
                              std::int64_t{2085978496} * kSecond + 500000, std::int64_t{-1}})
    EXPECT_EQ(UnixMicrosFromNtp(NtpFromUnixMicros(micros)), micros) << micros;
  // Half a second is the top bit of the fraction.
  EXPECT_EQ(NtpFromUnixMicros(kNewYear2025 * kSecond + 500000),
            (std::uint64_t{3944678400u} << 32) | 0x80000000u);
}

TEST(SntpRequest, Is48BytesOfClientModeCarryingOurTransmitTime) {
  // Eight different bytes, so that any swap in the byte order shows.
  const std::uint64_t t = 0xEB1E4D80'12345678u;
  const TSntpPacket p = BuildSntpRequest(t);
  // 0x23 is 00 100 011: leap 0, version 4, mode 3 (client).
  EXPECT_EQ(p[0], 0x23);  // version 4: servers answer in the version asked
  // Everything between the first byte and the transmit stamp is zero, the originate and receive
  // stamps included.
  for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
  const unsigned char transmit[8] = {0xEB, 0x1E, 0x4D, 0x80, 0x12, 0x34, 0x56, 0x78};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(p[40 + i], transmit[i]) << i;
}

TEST(SntpAnswer, OnlyAServerModeAnswerToOurRequestFromASynchronisedServerCounts) {
  // The server's stamps lie two seconds ahead of ours. t3 is 1000 fraction units after t2, less
  // than a microsecond but enough to tell the two apart if they were swapped.
  const std::uint64_t ours = NtpFromUnixMicros(kNewYear2025 * kSecond);
  const std::uint64_t t2 = ours + (std::uint64_t{2} << 32), t3 = t2 + 1000;
  struct Case {
    const char* what;
    std::string bytes;
    TSntpAnswerCheck expected;
  };
  // Each refused row spoils one thing, or two of the same kind, so the verdict does not hang on
  // the order of the checks. The first bytes read: 0x5C leap 1, version 3; 0xE4 leap 3; 0x0C,
  // 0x14, 0x2C and 0x04 versions 1, 2, 5 and 0, all in mode 4. 0x23 and 0x25 change the mode
  // alone.
  const Case cases[] = {
      {"server mode, version 4", Answer(ours, t2, t3), TSntpAnswerCheck::Ok},
      {"version 3, leap second pending", Answer(ours, t2, t3, 0x5C, 1), TSntpAnswerCheck::Ok},
      {"stratum 15", Answer(ours, t2, t3, 0x24, 15), TSntpAnswerCheck::Ok},
      {"47 bytes", Answer(ours, t2, t3).substr(0, 47), TSntpAnswerCheck::TooShort},
      {"client mode (our own request reflected)", Answer(ours, t2, t3, 0x23),
       TSntpAnswerCheck::NotServerMode},
      {"broadcast mode", Answer(ours, t2, t3, 0x25), TSntpAnswerCheck::NotServerMode},
      {"originate off by one fraction unit", Answer(ours + 1, t2, t3),
       TSntpAnswerCheck::WrongOriginate},
      {"originate zero", Answer(0, t2, t3), TSntpAnswerCheck::WrongOriginate},
      {"leap indicator 3", Answer(ours, t2, t3, 0xE4), TSntpAnswerCheck::Unsynchronised},
      {"stratum 0 (kiss-o'-death)", Answer(ours, t2, t3, 0x24, 0), TSntpAnswerCheck::BadStratum},
      {"stratum 16", Answer(ours, t2, t3, 0x24, 16), TSntpAnswerCheck::BadStratum},
      {"version 1", Answer(ours, t2, t3, 0x0C), TSntpAnswerCheck::BadVersion},
      {"version 2", Answer(ours, t2, t3, 0x14), TSntpAnswerCheck::BadVersion},
      {"version 5", Answer(ours, t2, t3, 0x2C), TSntpAnswerCheck::BadVersion},
      {"version 0", Answer(ours, t2, t3, 0x04), TSntpAnswerCheck::BadVersion},
      // All-zero times would read as 2036 and step the clock by years.
      {"receive timestamp zero", Answer(ours, 0, t3), TSntpAnswerCheck::ZeroTimestamp},
      {"transmit timestamp zero", Answer(ours, t2, 0), TSntpAnswerCheck::ZeroTimestamp},
      {"both zero", Answer(ours, 0, 0), TSntpAnswerCheck::ZeroTimestamp},
  };
  for (const Case& c : cases) {
    TSntpAnswer answer;
    EXPECT_EQ(CheckSntpAnswer(c.bytes, ours, answer), c.expected) << c.what;
    // The stamps are compared only for an accepted packet; what `answer` holds after a refusal is
    // left open.
    if (c.expected == TSntpAnswerCheck::Ok) {
      EXPECT_EQ(answer.receive, t2) << c.what;
      EXPECT_EQ(answer.transmit, t3) << c.what;
    }
  }
}

TEST(SntpMeasure, OffsetAndRoundTripComeFromAllFourTimestampsWithTheirFractions) {
  const std::int64_t base = kNewYear2025 * kSecond + 900000;  // our send time, 0.9 s into a second
  struct Case {
    const char* what;
    std::int64_t offset, toServer, hold, toUs;  // true offset and the three delays, microseconds
    std::int64_t measuredOffset, roundTrip;
  };
  // The expected values follow from offset = ((t2 - t1) + (t3 - t4)) / 2 and round trip = (t4 -
  // t1) - (t3 - t2). For 20 ms on the way back that is (2345000 + 2325000) / 2 = 2335000, with a
  // round trip of 20000. The hold drops out because it lies between t2 and t3.
  const Case cases[] = {
      // The answer's transmit second alone would say +2 s or +3 s here.
      {"+2.345 s, 1 ms each way", 2345000, 1000, 200, 1000, 2345000, 2000},
      {"-0.5 s, no delay", -500000, 0, 0, 0, -500000, 0},
      {"-3.999999 s, across a second", -3999999, 300, 0, 300, -3999999, 600},
      {"long hold at the server changes nothing", 12345, 500, 400000, 500, 12345, 1000},
      {"20 ms one-sided on the way back: off by half of it", 2345000, 0, 0, 20000, 2335000, 20000},
      {"20 ms one-sided on the way there", -500000, 20000, 0, 0, -490000, 20000},
      {"a day ahead", 86400 * kSecond, 5000, 0, 5000, 86400 * kSecond, 10000},
  };
  for (const Case& c : cases) {
    // t1 and t4 are read on our clock, t2 and t3 on the server's. The true offset is therefore
    // added on the way there and taken off again on the way back.
    const std::int64_t t1 = base;
    const std::int64_t t2 = t1 + c.toServer + c.offset;
    const std::int64_t t3 = t2 + c.hold;
    const std::int64_t t4 = t3 - c.offset + c.toUs;
    const TSntpAnswer answer{NtpFromUnixMicros(t2), NtpFromUnixMicros(t3)};
    const TSntpMeasure m = MeasureSntp(t1, answer, t4);
    EXPECT_EQ(m.offsetMicros, c.measuredOffset) << c.what;
    EXPECT_EQ(m.roundTripMicros, c.roundTrip) << c.what;
    EXPECT_EQ(m.serverMicros, t3) << c.what;
  }
}

TEST(SntpMeasure, AServerInTheEraAfter2036IsAheadNotBehind) {
  // Our clock just before the wrap, the server's just after it.
  const std::int64_t t1 = 2085978495LL * kSecond + 999000;
  const std::int64_t t2 = 2085978496LL * kSecond + 1000;  // NTP seconds field 0
  const TSntpAnswer answer{NtpFromUnixMicros(t2), NtpFromUnixMicros(t2)};
  // Makes sure the case really crosses the wrap: the server's seconds field reads 0 while ours is
  // still at its maximum. In the measure below, t2 - t1 is 2000 and t3 - t4 is 0, so the offset is
  // 1000.
  EXPECT_EQ(static_cast<std::uint32_t>(answer.transmit >> 32), 0u);
  // 1 ms each way and the server 1 ms ahead: not 136 years behind.
  EXPECT_EQ(MeasureSntp(t1, answer, t1 + 2000).offsetMicros, 1000);
}

TEST(SntpSummerTime, OnlyTheAlwaysChoiceSubtractsAndTheResultMustBeAfter1970) {
  struct Case {
    const char* what;
    std::uint32_t ntpSeconds;
    std::int32_t choice;
    std::optional<std::int64_t> value;
  };
  // The limit applies after the subtraction: 3600 s past 1970 less an hour is 0 and is refused,
  // while 1 s past it is still accepted. A choice outside the known ones subtracts nothing.
  const Case cases[] = {
      {"automatic: UTC is set, the zone applies daylight saving", 3944678400u, 0, kNewYear2025},
      {"none", 3944678400u, 1, kNewYear2025},
      {"always one hour", 3944678400u, 2, kNewYear2025 - 3600},
      {"unknown choice", 3944678400u, 7, kNewYear2025},
      {"1970 exactly is not set", 2208988800u, 1, std::nullopt},
      {"an hour after 1970 less an hour", 2208988800u + 3600, 2, std::nullopt},
      {"one second after 1970", 2208988801u, 0, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdjustedServerSeconds(c.ntpSeconds, c.choice), c.value) << c.what;
}

TEST(SntpPort, OnlyADecimalPortInRangeIsTaken) {
  struct Case {
    const char* text;
    std::optional<std::uint16_t> port;
  };
  // Digits only: no sign, blank or hexadecimal prefix, though leading zeros are allowed. The range
  // has to be judged on the wide value, since 65536 narrowed to 16 bits would turn into 0.
  const Case cases[] = {{"123", 123},          {"65535", 65535},
                        {"00123", 123},        {"", std::nullopt},
                        {"0", std::nullopt},   {"65536", std::nullopt},
                        {"12a", std::nullopt}, {" 123", std::nullopt},
                        {"-1", std::nullopt},  {"999999", std::nullopt},
                        {"0x7B", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseSntpPort(c.text), c.port) << c.text;
}

}  // namespace
}  // namespace bw

#pragma once
// How far an SNTP offset may honestly be from the truth. The arithmetic
// cancels whatever the wire costs both ways alike; what it cannot see is a
// delay on one side only, and that is at most the round trip measured, less
// any delay the test put there on purpose and accounts for in `expected`.
// So a loaded machine widens the bound by exactly what it cost, and an
// offset that drops the fractions or a stamp still falls far outside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "engine/clock/SntpPacket.h"

namespace bw {

// Microsecond rounding of the four stamps, with room to spare.
constexpr std::int64_t kStampRoundingMicros = 100;

inline ::testing::AssertionResult OffsetWithinHalfRoundTrip(std::int64_t expectedMicros,
                                                            const TSntpMeasure& m,
                                                            std::int64_t knownDelayMicros = 0) {
  const std::int64_t bound = (m.roundTripMicros - knownDelayMicros) / 2 + kStampRoundingMicros;
  const std::int64_t error = m.offsetMicros - expectedMicros;
  if (m.roundTripMicros >= knownDelayMicros && std::llabs(error) <= bound)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "offset " << m.offsetMicros << " us, expected " << expectedMicros << " us: off by "
         << error << " us, allowed " << bound << " us (round trip " << m.roundTripMicros
         << " us, known delay " << knownDelayMicros << " us)";
}

}  // namespace bw

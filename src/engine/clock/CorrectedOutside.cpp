#include "engine/clock/CorrectedOutside.h"

namespace bw {

// The same millisecond correction as Now(), so both turn a second together.
std::chrono::microseconds TCorrectedOutside::NowMicros() {
  return World.NowMicros() + std::chrono::round<std::chrono::milliseconds>(Correction);
}

QDateTime TCorrectedOutside::Now() {
  const QDateTime now = World.Now();
  if (Correction.count() == 0) return now;
  // Rounded to the millisecond the clock can show.
  const auto ms = std::chrono::round<std::chrono::milliseconds>(Correction);
  return now.addMSecs(ms.count());
}

}  // namespace bw

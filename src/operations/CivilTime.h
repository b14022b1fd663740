#pragma once
// A local date and time as the civil seconds of the pure rules (days since
// 1970-01-01 x 86400 + the time of day), the form the reservation texts are
// read in.
#include <QDateTime>

#include <cstdint>

namespace bw {

inline std::int64_t CivilSecondsOf(const QDateTime& local) {
  constexpr qint64 kJulianDayOf1970 = 2440588;
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400 + local.time().msecsSinceStartOfDay() / 1000;
}

}  // namespace bw

#pragma once
// A local date and time as the civil seconds of the pure rules (days since
// 1970-01-01 x 86400 + the time of day), the form the reservation texts are
// read in.
#include <QDateTime>

#include <cstdint>

namespace bw {

inline constexpr qint64 kJulianDayOf1970 = 2440588;

inline std::int64_t CivilSecondsOf(const QDateTime& local) {
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400 +
         local.time().msecsSinceStartOfDay() / 1000;
}

// The same to the millisecond, as the quiet window counts.
inline std::int64_t CivilMillisecondsOf(const QDateTime& local) {
  return (local.date().toJulianDay() - kJulianDayOf1970) * 86400000 +
         local.time().msecsSinceStartOfDay();
}

}  // namespace bw

/*
 * Simulated time is the system clock plus an offset while running and a stored instant while
 * frozen; one mutex guards both, along with the flag that chooses between them.
 */
#include "SimClock.h"

namespace bw::sim {

TimePoint SimClock::System() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

TimePoint SimClock::Now() const {
  std::lock_guard lock(mutex_);
  return frozen_ ? frozenAt_ : System() + offset_;
}

void SimClock::Set(TimePoint t) {
  std::lock_guard lock(mutex_);
  frozenAt_ = t;
  offset_ = t - System();
}

void SimClock::Advance(std::chrono::microseconds d) {
  std::lock_guard lock(mutex_);
  frozenAt_ += d;
  offset_ += d;
}

void SimClock::Freeze() {
  std::lock_guard lock(mutex_);
  // A second Freeze must not recompute from offset_, which goes stale as system time passes; the
  // frozen time would jump.
  if (!frozen_) frozenAt_ = System() + offset_;
  frozen_ = true;
}

void SimClock::Run() {
  std::lock_guard lock(mutex_);
  if (frozen_) offset_ = frozenAt_ - System();
  frozen_ = false;
}

long long UnixSeconds(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

TimePoint FromUnixSeconds(long long s) { return TimePoint(std::chrono::seconds(s)); }

}  // namespace bw::sim

#pragma once
// The service's own clock. Tests set and move it; auctions end by it, pages
// show it and the time server answers from it. It runs on from whatever it was
// set to, unless frozen.
#include <chrono>
#include <mutex>

namespace bw::sim {

using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

class SimClock final {
 public:
  TimePoint Now() const;
  // From now on the clock reads t and runs on from there (or stays, when frozen).
  void Set(TimePoint t);
  void Advance(std::chrono::microseconds d);
  void Freeze();
  void Run();
  static TimePoint System();

 private:
  mutable std::mutex mutex_;
  std::chrono::microseconds offset_{0};
  bool frozen_ = false;
  TimePoint frozenAt_{};
};

// Seconds since 1970 of a time point, and back.
long long UnixSeconds(TimePoint t);
TimePoint FromUnixSeconds(long long s);

}  // namespace bw::sim

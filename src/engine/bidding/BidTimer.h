#pragma once
// The reservation list's next bid on a timer of its own (TBidShot): from a
// minute before its second, the first row of the earliest second ahead is
// armed, its preview request built and its worker waiting on the shot, aimed
// at the corrected second (the PC clock plus the clock adjustment's
// correction) on CLOCK_REALTIME. Each second the tick re-aims it when the
// corrected clock moved. A clock that does not run with the PC clock (a
// test's still clock) gets no timer: the tick alone fires then.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace bw {

class TBidShot;
class TBidding;
class TKeepAwakeIndex;
class TListStore;
class TRun;

// How far ahead a reservation is armed.
inline constexpr std::int64_t kArmLeadSeconds = 60;

class TBidTimer final {
public:
  TBidTimer(TRun& run, TListStore& lists, TBidding& bidding);
  ~TBidTimer();
  TBidTimer(const TBidTimer&) = delete;
  TBidTimer& operator=(const TBidTimer&) = delete;

  // The reservation rows by second, as the sleep lock keeps them.
  void UseIndex(const TKeepAwakeIndex& rows) { index = &rows; }
  const TKeepAwakeIndex* Index() const { return index; }

  // Each tick, after its rows fired: re-aims the armed shot when the
  // corrected clock moved, and arms the next reservation when the bid road
  // is free.
  void Step();
  // The correction changed: the armed shot is aimed again at once.
  void Reaim();
  // The tick fires row `key`: true when its shot takes it (its thread sends,
  // or sent, the bid), false when the tick is to place the bid itself.
  bool TakeForTick(std::uint64_t key);
  // Row `key` changed or was cancelled: its shot sends nothing, unless it
  // fired already.
  void Disarm(std::uint64_t key);

  // The shot armed now and its row; null when none.
  const TBidShot* Armed() const { return shot.get(); }
  std::uint64_t ArmedKey() const { return key; }

private:
  struct TReading {
    std::chrono::microseconds real;    // CLOCK_REALTIME
    std::chrono::microseconds offset;  // the corrected clock less CLOCK_REALTIME
    std::int64_t nowCivil;             // local civil seconds of the corrected clock
    std::int64_t utcOffset;            // civil less Unix seconds
  };
  TReading Read();
  std::chrono::microseconds RealtimeOf(const TReading& r, std::int64_t civilSecond) const;
  void Arm(const TReading& r);

  TRun& run;
  TListStore& lists;
  TBidding& bidding;
  const TKeepAwakeIndex* index = nullptr;
  std::shared_ptr<TBidShot> shot;
  std::uint64_t key = 0;
  std::int64_t second = 0;  // the armed row's civil second
  std::chrono::microseconds aimedOffset{0};
  // The reading the pace was last judged by, and the judgement: the
  // corrected clock ran with CLOCK_REALTIME between it and the one before.
  std::optional<std::chrono::microseconds> lastOffset, lastReal;
  bool steady = false;
};

}  // namespace bw

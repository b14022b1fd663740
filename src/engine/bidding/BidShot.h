#pragma once
// One scheduled bid's own timer, free of Qt: the thread that will send the
// bid waits on it for the exact moment (an absolute CLOCK_REALTIME time), so
// nothing the main thread is doing then stands between the second and the
// request. The tick stays the safety net: whichever of the two comes first
// claims the shot, and only the waiting thread ever sends, so a bid goes once.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace bw {

class TBidShot final {
public:
  enum class TState : int {
    Armed,         // waits for its moment
    FiredByTimer,  // its moment came: the waiting thread sends
    FiredByTick,   // the tick came first and woke the waiting thread to send
    Disarmed,      // changed, cancelled or stopped before it fired: nothing goes
  };

  // Aimed at `realtime` (since 1970, on the PC clock). Throws when the
  // kernel gives no timer.
  explicit TBidShot(std::chrono::microseconds realtime);
  ~TBidShot();
  TBidShot(const TBidShot&) = delete;
  TBidShot& operator=(const TBidShot&) = delete;

  // Any thread: the moment moves (the corrected second moved). A moment
  // already past fires at once.
  void Aim(std::chrono::microseconds realtime);
  std::chrono::microseconds Target() const { return std::chrono::microseconds(target.load()); }

  // The tick's claim, in the second it fires the row: true when the tick
  // took it from Armed (the waiting thread is woken to send now), false when
  // the timer fired first or it was disarmed. Either way at most one send.
  bool ClaimForTick();
  // A change or a cancel: true when the shot will never send.
  bool Disarm();
  TState State() const { return state.load(); }
  bool Fired() const {
    const TState s = state.load();
    return s == TState::FiredByTimer || s == TState::FiredByTick;
  }

  // Opens the bid's connections, or finds them open, and gives their
  // sockets to watch (-1 for one that could not be opened).
  using TWarm = std::function<std::vector<int>()>;
  // From this long before the moment the bid's connections are kept warm.
  static constexpr std::chrono::milliseconds kWarmLead{3000};
  // And used once more this long before it.
  static constexpr std::chrono::milliseconds kTouchLead{300};

  // The sending thread: waits for the moment, the tick's claim, a disarm or
  // `stopped` (looked at every few milliseconds). A clock set while it waits
  // (TFD_TIMER_CANCEL_ON_SET) re-arms it at the target it has then. From
  // kWarmLead before the moment `warm` opens the connections, again at
  // once when a server closes one of them (its socket turns readable), and
  // once more kTouchLead before the moment. True:
  // send now, exactly once; false: send nothing (a stop that comes before
  // the moment disarms it).
  bool WaitForTurn(const std::function<bool()>& stopped, const TWarm& warm = {});

private:
  void Wake();
  int timerFd = -1;
  int wakeFd = -1;
  std::atomic<std::int64_t> target;  // microseconds since 1970
  std::atomic<TState> state{TState::Armed};
};

}  // namespace bw

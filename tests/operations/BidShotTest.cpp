// A scheduled bid's own timer: whichever of the timer and the tick claims it,
// the waiting thread sends once; a disarm before the moment sends nothing;
// a moment moved while armed is the one it fires at.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/bidding/BidShot.h"

namespace bw {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using TState = TBidShot::TState;

microseconds RealNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return microseconds(std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000);
}

// The sending thread as a worker runs it: true when it sent.
std::future<bool> Waiter(TBidShot& shot, std::atomic<bool>& stop) {
  return std::async(std::launch::async,
                    [&shot, &stop] { return shot.WaitForTurn([&stop] { return stop.load(); }); });
}

TEST(BidShot, TheTimerAndTheTickRacingForOneShotSendItOnce) {
  // The tick claims around the moment, a little before to a little after, so
  // both sides win some of the rounds.
  int timerWon = 0, tickWon = 0;
  for (int round = 0; round < 200; ++round) {
    const microseconds moment = RealNow() + 5ms;
    TBidShot shot(moment);
    std::atomic<bool> stop{false};
    std::future<bool> sent = Waiter(shot, stop);
    const microseconds claimAt = moment + microseconds((round % 21 - 10) * 200);
    while (RealNow() < claimAt) {
    }
    const bool tickTook = shot.ClaimForTick();
    ASSERT_EQ(sent.wait_for(2s), std::future_status::ready) << "round " << round;
    EXPECT_TRUE(sent.get()) << "round " << round;
    EXPECT_EQ(shot.State(), tickTook ? TState::FiredByTick : TState::FiredByTimer);
    // Once fired, neither a second claim nor a disarm takes it back.
    EXPECT_FALSE(shot.ClaimForTick());
    EXPECT_FALSE(shot.Disarm());
    (tickTook ? tickWon : timerWon)++;
  }
  EXPECT_GT(timerWon, 0);
  EXPECT_GT(tickWon, 0);
}

TEST(BidShot, ADisarmOrAStopBeforeTheMomentSendsNothing) {
  for (const bool byStop : {false, true}) {
    TBidShot shot(RealNow() + 300ms);
    std::atomic<bool> stop{false};
    std::future<bool> sent = Waiter(shot, stop);
    std::this_thread::sleep_for(100ms);
    if (byStop)
      stop = true;
    else
      EXPECT_TRUE(shot.Disarm());
    ASSERT_EQ(sent.wait_for(2s), std::future_status::ready) << byStop;
    EXPECT_FALSE(sent.get()) << byStop;
    EXPECT_EQ(shot.State(), TState::Disarmed);
    // The tick that comes in its second finds nothing to take.
    EXPECT_FALSE(shot.ClaimForTick());
  }
}

TEST(BidShot, AMomentMovedWhileArmedIsTheOneItFiresAt) {
  // Moved nearer: from a minute ahead to a moment from now.
  {
    TBidShot shot(RealNow() + 60s);
    std::atomic<bool> stop{false};
    std::future<bool> sent = Waiter(shot, stop);
    std::this_thread::sleep_for(50ms);
    shot.Aim(RealNow() + 50ms);
    ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(shot.State(), TState::FiredByTimer);
  }
  // Moved away: the first moment passes without a send, the later one fires.
  {
    const microseconds first = RealNow() + 100ms;
    TBidShot shot(first);
    std::atomic<bool> stop{false};
    std::future<bool> sent = Waiter(shot, stop);
    shot.Aim(first + 400ms);
    EXPECT_EQ(sent.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(shot.State(), TState::Armed);
    ASSERT_EQ(sent.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(sent.get());
    EXPECT_GE(RealNow(), first + 400ms);
  }
  // A moment already past fires at once.
  {
    TBidShot shot(RealNow() - 5s);
    std::atomic<bool> stop{false};
    EXPECT_TRUE(shot.WaitForTurn([&stop] { return stop.load(); }));
  }
}

}  // namespace
}  // namespace bw

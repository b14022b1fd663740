// The close signals held from the program's first step, before any window
// or event loop watches them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/CloseSignals.h"

namespace bw {
namespace {

TEST(CloseSignals, ASignalHeldEarlyIsReceivedOnceTheWatchIsMade) {
  TCloseSignals::HoldEarly();
  std::raise(SIGTERM);  // the default action would end the test here
  {
    TCloseSignals watch;
    EXPECT_TRUE(watch.Received());
  }
  // The next watch starts with nothing held.
  TCloseSignals::HoldEarly();
  TCloseSignals watch;
  EXPECT_FALSE(watch.Received());
}

TEST(CloseSignalsDeathTest, AThirdSignalEndsAStartUpThatNeverWatches) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TCloseSignals::HoldEarly();
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        std::fputs("held\n", stderr);
        std::raise(SIGTERM);
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "held");
}

}  // namespace
}  // namespace bw

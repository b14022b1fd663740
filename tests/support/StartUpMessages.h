#pragma once
// Start-up's messages and its credentials prompt come from the event loop,
// once the tick runs: a test that looks at them lets them come first (its
// fake outside world answers each).
#include <QTest>

#include "support/WindowDriver.h"

namespace bw::test {

// True once every one of them has been shown and answered.
inline bool LetStartUpMessagesCome(TWindowDriver& window) {
  return QTest::qWaitFor([&] { return !window.StartUpMessagesWaiting(); }, 5000);
}

}  // namespace bw::test

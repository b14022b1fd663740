#pragma once
// systemd-timedated's SetTime over the system bus: how a desktop user without
// the right to set the clock asks the system to, with its own authorisation.
#include <chrono>

#include "platform/Outside.h"

namespace bw {

// Relative to the clock when timedated applies it. `done` runs once, from the
// event loop (or at once when there is no system bus or no timedated).
void ShiftClockWithTimedated(std::chrono::microseconds shift, bool interactive,
                             TOutside::TClockSetDone done);

}  // namespace bw

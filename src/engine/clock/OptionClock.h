#pragma once
// What the options dialog's clock tab asks of the program.
#include <QDateTime>

#include <functional>

namespace bw {

class TOptionClock {
public:
  virtual ~TOptionClock() = default;
  // The program's local time, corrected by the measured offset when the PC
  // clock could not be set.
  virtual QDateTime ClockNow() = 0;
  // The clock adjustment from the dialog's button; `done` runs once it is
  // over (answer or time-out, its messages answered).
  virtual void AdjustClockNow(std::function<void()> done) = 0;
};

}  // namespace bw

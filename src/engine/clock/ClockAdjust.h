#pragma once
// Setting the clock by SNTP: at start-up when asked to, from the options
// dialog's button, and again every 30 minutes while a scheduled bid waits.
// The exchanges run beside the tick, and never in the quiet window before a
// bid: an adjustment that would send or set the clock in it starts afresh
// once it has ended. Where the PC clock cannot be
// set, the measured offset becomes the program's own correction of its clock.
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/clock/OptionClock.h"
#include "engine/clock/SntpQuery.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TCorrectedOutside;
class TDesktopNotices;

struct TClockState {
  std::optional<TSntpMeasure> LastMeasure;  // of the last exchange kept
  std::int64_t LastBoundMicros = 0;         // how far its offset can be off
  std::uint64_t Answers = 0;                // answers taken this run
  std::chrono::microseconds Correction{0};  // kept because the clock could not be set
  QString LastSetError;                     // why the last set failed; empty after a success
};

class TClockAdjust final : public TOptionClock {
public:
  // Who sees what an adjustment has to say.
  enum class TAudience {
    Quiet,  // the log only, and no authorisation asked for
    User,   // message boxes, once the exchange is over
  };

  TClockAdjust(const TServices& s, TCorrectedOutside& world, TDesktopNotices& notices);
  TClockAdjust(const TClockAdjust&) = delete;
  TClockAdjust& operator=(const TClockAdjust&) = delete;

  // Start-up: the adjustment when AutoAdjust is on. Its messages come once
  // the window and the tick run, after start-up's others, never before.
  void StartUp();
  // Asks the time server and sets the clock, or keeps the offset. `done`
  // runs once it is over, its messages answered (or, while start-up's are
  // still open, in line behind them). Asked while one runs, it
  // joins that one (and is heard by the user when either asked for that).
  void AdjustClock(TAudience audience, std::function<void()> done = {});
  bool Running() const { return !waiting.empty(); }
  const TClockState& State() const { return state; }

  // The re-measure while a scheduled bid waits; tests fire it by hand.
  QTimer Remeasure;
  void RemeasureTimer();

  // TOptionClock, for the options dialog.
  QDateTime ClockNow() override;
  void AdjustClockNow(std::function<void()> done) override;

private:
  // Starts the query with the settings, or nothing when HostName is empty.
  bool GetAdjustedServerTime();
  void Answered(const TSntpResult& result);
  // The quiet window is open: the adjustment starts afresh once it has ended.
  void WaitForQuietEnd();
  void QuietRetry();
  bool QuietWindowOpen() const;
  void ClockSet(const QString& error, std::chrono::microseconds shift);
  void Finish();
  bool ReservationWaits() const;

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TDesktopNotices& notices;
  TCorrectedOutside& world;
  TSntpQuery query;
  QTimer quietRetry;
  bool toldQuiet = false;  // the log said this adjustment waits
  TClockState state;
  TAudience audience = TAudience::Quiet;
  std::vector<std::function<void()>> waiting;  // the `done` of every request joined
  std::vector<std::string> messages;           // for the user, in order, when the exchange is over
};

}  // namespace bw

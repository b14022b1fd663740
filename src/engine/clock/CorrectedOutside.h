#pragma once
// The outside world as the program sees it: the same world, but its wall
// clock corrected by the offset the clock adjustment measured and could not
// set. Everything that reads the time through the window (the tick's second,
// status panel 3, the reservation trigger, the cache rule, the options
// dialog's clock) reads it here, so the correction lives in one place.
#include <chrono>
#include <functional>

#include "platform/Outside.h"

namespace bw {

class TCorrectedOutside final : public TOutside {
public:
  explicit TCorrectedOutside(TOutside& world) : World(world) {}

  // Server time minus the PC clock, kept for the rest of the run; zero while
  // the PC clock itself is right.
  void SetCorrection(std::chrono::microseconds correction) {
    Correction = correction;
    if (CorrectionChanged) CorrectionChanged();
  }
  // Told at once: a bid's timer aimed at the corrected second is aimed again.
  std::function<void()> CorrectionChanged;
  std::chrono::microseconds CurrentCorrection() const { return Correction; }

  QDateTime Now() override;
  std::chrono::microseconds NowMicros() override;
  int RunModal(QDialog& dialog) override { return World.RunModal(dialog); }
  bool OpenWithShell(const QString& target, const QString& program = {}) override {
    return World.OpenWithShell(target, program);
  }
  QString HtmlProgram() override { return World.HtmlProgram(); }
  void SetSystemClock(std::chrono::microseconds shift, bool interactive,
                      TClockSetDone done) override {
    World.SetSystemClock(shift, interactive, std::move(done));
  }
  bool IsConnected() override { return World.IsConnected(); }
  void TakeSleepInhibitor(const QString& who, const QString& why,
                          std::function<void(const QString& reason)> refused) override {
    World.TakeSleepInhibitor(who, why, std::move(refused));
  }
  void ReleaseSleepInhibitor() override { World.ReleaseSleepInhibitor(); }
  void ShowNotification(const QString& summary, const QString& body,
                        std::function<void()> clicked) override {
    World.ShowNotification(summary, body, std::move(clicked));
  }

private:
  TOutside& World;
  std::chrono::microseconds Correction{0};
};

}  // namespace bw

#pragma once
// The one-second tick: Timer1, aimed at the start of each wall-clock second, and
// what every tick does. A tick can open a modal box (a refresh start that
// finds its slot busy), inside which the timer runs further ticks; so each
// tick works on its own locals, and the reservation trigger, which must see
// every second once, runs before anything that can open a dialog.
#include <QDateTime>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/refresh/EndAlertIndex.h"
#include "engine/refresh/RefreshRules.h"
#include "engine/run/Run.h"
#include "engine/run/Services.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TListModel;

class TBrowserPages;
class TDesktopNotices;
class TKeepAwake;
class TMail;
class TRefreshCycle;
class TReservations;

class TTick final {
public:
  TTick(const TServices& s, TRefreshCycle& refresh, TReservations& reservations,
        TKeepAwake& keepAwake, TMail& mail, TBrowserPages& browser, TDesktopNotices& notices);
  TTick(const TTick&) = delete;
  TTick& operator=(const TTick&) = delete;

  QTimer Timer1;  // single shot, re-armed by each tick
  // Tests that drive the time by hand stop Timer1 and clear this.
  bool Rearm = true;
  // What else runs each tick, after the trigger and the sleep lock's step
  // (the next bid's countdown, its rehearsal); wired once at start.
  std::function<void(const QDateTime& now)> EachSecond;

  // Start-up's arming: the first tick's trigger takes every second from
  // `since` on (start-up's report of missed reservations took those before).
  void Start(const QDateTime& since);
  void ArmTimer1();  // aims the next tick at the start of the next wall-clock second
  void Timer1Timer();

  // The clock text of the last tick, as status panel 3 shows it.
  const std::string& ClockText() const { return run.ClockText(); }
  std::optional<std::int64_t> LastTickSecond() const { return lastTickSecond; }
  int TrayIconIndex() const { return trayIconIndex; }

private:
  void WaitForTheSecond();
  void HandOnDueSeconds(const QDateTime& now);
  void EndAlert(const QDateTime& now, const std::vector<std::int64_t>& seconds);
  void TrayStep();

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TRefreshCycle& refresh;
  TReservations& reservations;
  TKeepAwake& keepAwake;
  TMail& mail;
  TBrowserPages& browser;
  TDesktopNotices& notices;
  std::optional<std::int64_t> lastTickSecond;  // countdowns and the end alert
  TTriggerSeconds trigger;                     // the reservation trigger's own
  // The end alert's lists (watch, bidding, selling) by end time, each
  // rebuilt in the first alert after its rows changed.
  struct TAlertList {
    TEndAlertIndex index;
    const TListModel* model = nullptr;
    std::uint64_t generation = 0;
  };
  std::array<TAlertList, 3> alertLists;
  bool blinkPhase = false;
  int trayIconIndex = 0;  // the picture last shown
};

}  // namespace bw

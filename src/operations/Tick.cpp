// The one-second tick: clock, countdowns, at most one refresh start, then in
// every tick the end-of-auction alert, the reservation trigger and the tray.
#include <QDateTime>
#include <QTimer>

#include "app/ListModel.h"
#include "app/Main.h"
#include "operations/RefreshRules.h"
#include "platform/Outside.h"
#include "platform/Tray.h"
#include "transfer/Endpoints.h"

namespace bw {

namespace {

std::string ClockTextOf(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  return FormatClockText({d.month(), d.day(), h.hour(), h.minute(), h.second()});
}

constexpr int kWatch = 0, kBidding = 1, kSelling = 2;

}  // namespace

void TMainForm::Timer1Timer() {
  const QDateTime now = Outside.Now();
  // Re-armed first, so that a message box or a page read inside this tick
  // does not hold up the next one.
  if (Refresh.TickRearm && Timer1 && !Closing) ArmTimer1();

  // 1. Clock.
  Refresh.ClockText = ClockTextOf(now);
  SetStatusPanel(3, Refresh.ClockText);
  const std::int64_t nowSecond = now.toSecsSinceEpoch();
  const std::vector<std::int64_t> dueSeconds = SecondsToTrigger(Refresh.LastTickSecond, nowSecond);
  Refresh.LastTickSecond = nowSecond;

  // 2. Countdowns, one step per wall-clock second: a late tick catches up,
  // a second tick within the same second counts nothing.
  for (std::size_t i = 0; i < dueSeconds.size(); ++i) StepCountdowns(Refresh, AppSettings);

  // 3. At most one refresh.
  if (!Refresh.ListTransferActive) {
    const TRefreshWork work = NextRefreshWork(Refresh);
    if (work != TRefreshWork::None) ++Refresh.ChainSerial;
    switch (work) {
      case TRefreshWork::Watch:
        EnterBusy();
        TakeSnapshot(kWatch);
        StartWatchListFetch(WatchListUrl(Refresh.WatchClosedView));
        break;
      case TRefreshWork::Bidding:
        EnterBusy();
        TakeSnapshot(kBidding);
        StartBiddingFetch(BiddingListUrl());
        break;
      case TRefreshWork::Selling:
        EnterBusy();
        StartSellingFetch(SellingListUrl());
        break;
      case TRefreshWork::Won:
        EnterBusy();
        StartWonFetch(WonListUrl());
        break;
      case TRefreshWork::Closed:
        EnterBusy();
        StartClosedFetch(ClosedListUrl());
        break;
      case TRefreshWork::Details:
        EnterBusy();
        StartDetailWalk();
        break;
      case TRefreshWork::None:
        break;
    }
  }
  // Steps 4 to 6 run in every tick, also one that started a refresh.
  if (Closing) return;

  // 4. End-of-auction alert, like the trigger for every second since the
  // last tick: a row matches in one second only, which a late tick may skip.
  if (AppSettings.BiddingCountDown) {
    const std::int64_t lead = std::int64_t{AppSettings.BiddingCount} * 60;
    std::vector<std::string> alerts;
    for (std::int64_t second : dueSeconds)
      alerts.push_back(ClockTextOf(now.addSecs(second - nowSecond + lead)));
    // Opening a page may run events; collect the IDs first.
    std::vector<std::string> ids;
    for (int list : {kWatch, kBidding, kSelling}) {
      const TListModel* model = ListModel(list);
      if (!model) continue;
      for (const ListRow& row : model->Rows())
        for (const std::string& alert : alerts)
          if (row.SubItems.size() > 4 && EndAlertDue(row.SubItems[4], alert))
            ids.push_back(row.SubItems[0]);
    }
    for (const std::string& id : ids) OpenInBrowser(ItemPageTemplate(), id);
  }

  // 5. Scheduled bids, for every second since the last tick.
  for (std::int64_t second : dueSeconds)
    FireDueReservation(second == nowSecond
                           ? Refresh.ClockText
                           : ClockTextOf(QDateTime::fromSecsSinceEpoch(second)));

  // 6. Tray blink.
  const int icon = TrayIconStep(MailSending, Refresh.BlinkPhase);
  if (icon != Refresh.TrayIconIndex) {
    Refresh.TrayIconIndex = icon;
    const std::string_view name = TrayIconName(icon);
    if (Tray) Tray->SetIcon(name == "ICON3" ? ICON3 : name == "ICON4" ? ICON4 : ICON1);
  }
}

void TMainForm::ResetRefreshCountdowns() { ResetCountdowns(Refresh, AppSettings); }

// Start-up's reset of the refresh cycle and the slots. A transfer already
// under way keeps its slot: emptying it would lose the worker to stop and to
// the close question.
void TMainForm::ResetTransferState() {
  if (Transfers.Empty()) {
    for (THttpThread** slot :
         {&ListThread, &BidThread, &LoginThread, &MailThread, &FindThread, &ValueThread, &WatchThread})
      *slot = nullptr;
    Refresh.ListTransferActive = false;
    Refresh.NextPageInFlight = {};
  }
  Refresh.DetailWalkList = -1;
  Refresh.DetailWalkRow = 0;
}

}  // namespace bw

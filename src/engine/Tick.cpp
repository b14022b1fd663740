// The one-second tick: clock, the reservation trigger, countdowns, the end
// alert, at most one refresh start, the tray. Every tick runs them all, also
// one that started a refresh.
#include "engine/Tick.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/bidding/KeepAwake.h"
#include "engine/bidding/Reservations.h"
#include "engine/browser/BrowserPages.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/mail/Mail.h"
#include "engine/refresh/RefreshCycle.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "platform/Outside.h"

namespace bw {

namespace {

std::string ClockTextOf(const QDateTime& t) {
  const QDate d = t.date();
  const QTime h = t.time();
  return FormatClockText({d.month(), d.day(), h.hour(), h.minute(), h.second()});
}

int MicrosOfSecond(std::chrono::microseconds t) {
  const auto us = t.count() % 1000000;
  return static_cast<int>(us < 0 ? us + 1000000 : us);
}

}  // namespace

TTick::TTick(const TServices& s, TRefreshCycle& refresh, TReservations& reservations,
             TKeepAwake& keepAwake, TMail& mail, TBrowserPages& browser, TDesktopNotices& notices)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      refresh(refresh),
      reservations(reservations),
      keepAwake(keepAwake),
      mail(mail),
      browser(browser),
      notices(notices) {
  Timer1.setObjectName(QStringLiteral("Timer1"));
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setSingleShot(true);
  QObject::connect(&Timer1, &QTimer::timeout, &Timer1, [this] {
    if (!this->run.IsClosing()) Timer1Timer();
  });
}

void TTick::Start(const QDateTime& since) {
  trigger.StartAt(since.toSecsSinceEpoch());
  ArmTimer1();
}

void TTick::ArmTimer1() {
  if (run.IsClosing()) return;
  // A little before the next whole second; the tick waits out the rest.
  Timer1.start(TickAimMs(MicrosOfSecond(run.World().NowMicros())));
}

void TTick::WaitForTheSecond() {
  // A few milliseconds at most, once a second: the window sleeps them, so
  // that the clock text is the second the tick stands for and a bid due in
  // it goes out at its start.
  if (const int wait = TickWaitUs(MicrosOfSecond(run.World().NowMicros())); wait > 0)
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

void TTick::Timer1Timer() {
  WaitForTheSecond();
  // Locals only from here on: a nested tick (run while a box of this one is
  // open) changes the members, and this tick must still act on its own
  // second.
  const QDateTime now = run.World().Now();
  // Re-armed first, so that a message box or a page read inside this tick
  // does not hold up the next one.
  if (Rearm && !run.IsClosing()) ArmTimer1();

  const std::string clock = ClockTextOf(now);
  run.SetClockText(clock);
  face.SetStatusPanel(3, clock);
  const std::int64_t nowSecond = now.toSecsSinceEpoch();
  const std::vector<std::int64_t> seconds = SecondsToTrigger(lastTickSecond, nowSecond);
  lastTickSecond = nowSecond;

  // Before anything that can open a dialog: a reservation due in a second
  // that passes while a box is open fires in the nested tick of that second.
  HandOnDueSeconds(now);
  reservations.StepTimer();
  refresh.StepCountdowns(seconds.size());
  EndAlert(now, seconds);
  TrayStep();
  keepAwake.Tick(now);
  if (EachSecond) EachSecond(now);
  // What a quiet window before a bid held, once it has ended, ahead of what
  // came due meanwhile.
  transfers.ResumeQuietWork();
  if (run.IsClosing()) return;
  // Last, so that no step of this tick waits behind it: it may show
  // "既に実行中です", and ticks run inside that.
  refresh.StartDueRefresh();
}

void TTick::HandOnDueSeconds(const QDateTime& now) {
  const std::int64_t nowSecond = now.toSecsSinceEpoch();
  // Each second is noted as handed on before the hand-on, which may let a
  // nested tick run.
  while (const std::optional<std::int64_t> second = trigger.Next(nowSecond))
    reservations.FireDueReservation(ClockTextOf(now.addSecs(*second - nowSecond)));
}

void TTick::EndAlert(const QDateTime& now, const std::vector<std::int64_t>& seconds) {
  const TAppSettings& s = run.Settings();
  if (!s.BiddingCountDown) return;
  // Like the trigger, for every second since the last tick: a row matches in
  // one second only, which a late tick may skip.
  const std::int64_t nowSecond = now.toSecsSinceEpoch();
  const std::int64_t lead = std::int64_t{s.BiddingCount} * 60;
  std::vector<std::string> alerts;
  for (std::int64_t second : seconds)
    alerts.push_back(ClockTextOf(now.addSecs(second - nowSecond + lead)));
  // Opening a page may run events; collect the rows first.
  static constexpr std::array<int, 3> kLists = {ListIndex::Watch, ListIndex::Bidding,
                                                ListIndex::Selling};
  std::vector<ListRow> due;
  for (std::size_t i = 0; i < kLists.size(); ++i) {
    const TListModel* model = lists.Model(kLists[i]);
    if (!model) continue;
    TAlertList& list = alertLists[i];
    if (list.model != model || list.generation != model->Generation()) {
      list.index.Rebuild(model->Rows());
      list.model = model;
      list.generation = model->Generation();
    }
    // Top row first, as a scan of the list would open them.
    std::vector<int> rows;
    for (const std::string& alert : alerts) {
      const std::vector<int> ending = list.index.RowsEndingAt(alert);
      rows.insert(rows.end(), ending.begin(), ending.end());
    }
    std::sort(rows.begin(), rows.end());
    for (int row : rows) due.push_back(model->Row(row));
  }
  for (const ListRow& row : due) {
    const std::string& id = row.SubItems[TSubItem::kAuctionId];
    notices.Show(TNotice::EndAlert, row.Title, id, row.SubItems[TSubItem::kEndTime]);
    browser.OpenInBrowser(ItemPageTemplate(), id);
  }
}

void TTick::TrayStep() {
  const int icon = TrayIconStep(mail.MailSending(), blinkPhase);
  if (icon == trayIconIndex) return;
  trayIconIndex = icon;
  face.ShowTrayPicture(TrayPictureOf(icon));
}

}  // namespace bw

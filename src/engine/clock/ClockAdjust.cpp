#include "engine/clock/ClockAdjust.h"

#include <QMetaObject>

#include <cmath>
#include <cstdio>

#include "engine/clock/CorrectedOutside.h"
#include "engine/clock/SntpFilter.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/TransferService.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/QtText.h"
#include "ground/SjisText.h"

namespace bw {
namespace {

constexpr auto kRemeasureEvery = std::chrono::minutes(30);
// How often a waiting adjustment asks whether the quiet window has ended.
constexpr auto kQuietRetry = std::chrono::seconds(1);

// "+2.345": the signed seconds of an offset, to the millisecond.
std::string Seconds(std::int64_t micros) {
  char text[40];
  std::snprintf(text, sizeof text, "%+.3f", static_cast<double>(micros) / 1e6);
  return text;
}

}  // namespace

TClockAdjust::TClockAdjust(const TServices& s, TCorrectedOutside& world, TDesktopNotices& notices)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      notices(notices),
      world(world) {
  Remeasure.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kRemeasureEvery));
  QObject::connect(&Remeasure, &QTimer::timeout, &query, [this] { RemeasureTimer(); });
  quietRetry.setSingleShot(true);
  quietRetry.setInterval(kQuietRetry);
  QObject::connect(&quietRetry, &QTimer::timeout, &query, [this] { QuietRetry(); });
}

bool TClockAdjust::QuietWindowOpen() const { return transfers.QuietWindowOpen(); }

void TClockAdjust::StartUp() {
  Remeasure.start();
  if (!run.Settings().AutoAdjust || run.IsClosing()) return;
  // From the event loop: the window is up and the tick armed by then, and a
  // message cannot keep a waiting reservation from firing; its messages come
  // after start-up's others.
  QMetaObject::invokeMethod(
      &query, [this] { AdjustClock(TAudience::User); }, Qt::QueuedConnection);
}

void TClockAdjust::RemeasureTimer() {
  if (!run.Settings().AutoAdjust || run.IsClosing() || Running() || !ReservationWaits()) return;
  AdjustClock(TAudience::Quiet);
}

bool TClockAdjust::ReservationWaits() const {
  static const std::string waitingState = Sj("入札待ち");
  const TListModel* model = lists.Model(ListIndex::Reservations);
  if (!model) return false;
  for (const ListRow& row : model->Rows())
    if (row.SubItems.size() > 4 && row.SubItems[4] == waitingState) return true;
  return false;
}

QDateTime TClockAdjust::ClockNow() { return world.Now(); }

void TClockAdjust::AdjustClockNow(std::function<void()> done) {
  AdjustClock(TAudience::User, std::move(done));
}

void TClockAdjust::AdjustClock(TAudience who, std::function<void()> done) {
  const bool joining = Running();
  waiting.push_back(done ? std::move(done) : [] {});
  if (who == TAudience::User) audience = TAudience::User;
  if (joining) return;
  audience = who;
  messages.clear();
  toldQuiet = false;
  if (!GetAdjustedServerTime()) Finish();
}

void TClockAdjust::WaitForQuietEnd() {
  if (!toldQuiet) face.AddLog(Sj("入札直前のため、時計合わせは入札の後に行います"));
  toldQuiet = true;
  quietRetry.start();
}

void TClockAdjust::QuietRetry() {
  if (!Running()) return;
  if (run.IsClosing()) return Finish();
  if (QuietWindowOpen()) return quietRetry.start();
  if (!GetAdjustedServerTime()) Finish();
}

bool TClockAdjust::GetAdjustedServerTime() {
  const TAppSettings& s = run.Settings();
  if (s.HostName.empty() || run.IsClosing()) return false;
  // Each request asks the quiet window first: none goes out inside it.
  query.Start(
      s.HostName, s.HostPort, s.SNTPTimeOut, [this](const TSntpResult& r) { Answered(r); },
      kSntpExchanges, [this] { return QuietWindowOpen(); });
  return true;
}

void TClockAdjust::Answered(const TSntpResult& result) {
  // Nothing is set in the quiet window, and a measure taken before it may
  // be stale after: all of it again once the window has ended. What went
  // wrong before any request (a port that is no number) is said at once.
  if (result.held || (result.ok && QuietWindowOpen())) return WaitForQuietEnd();
  for (const std::string& line : result.logLines) face.AddLog(line);
  messages.insert(messages.end(), result.messages.begin(), result.messages.end());
  if (!result.ok) return Finish();

  const TSntpMeasure& m = result.measure;
  state.LastMeasure = m;
  ++state.Answers;
  state.LastBoundMicros = result.boundMicros;
  char roundTrip[32];
  std::snprintf(roundTrip, sizeof roundTrip, "%.1f",
                static_cast<double>(m.roundTripMicros) / 1000.0);
  face.AddLog(Sj("時刻のずれ ") + Seconds(m.offsetMicros) + Sj("秒 往復 ") + roundTrip +
              Sj("ミリ秒 誤差 ±") + SntpBoundText(result.boundMicros) + Sj("ミリ秒（") +
              std::to_string(result.answered.size()) + "/" + std::to_string(result.exchanges) +
              Sj("回の応答で往復最短）"));
  if (SntpOffsetTooLarge(m.offsetMicros)) {
    // Neither the clock nor the program's correction moves: the reservations
    // go on by the time they had.
    const std::string why =
        Sj("時刻のずれが大きすぎるため時計を合わせません（") + Seconds(m.offsetMicros) + Sj("秒）");
    face.AddLog(why);
    notices.Show(TNotice::ClockNotSet, why, {}, {});
    if (audience == TAudience::User) messages.push_back(why);
    return Finish();
  }
  // The summer-time choice as it is now: the dialog may have changed it meanwhile.
  const std::int32_t choice = run.Settings().SummerTime;
  if (!AdjustedServerSeconds(result.transmitSeconds, choice)) return Finish();
  const std::chrono::microseconds shift{m.offsetMicros - SummerTimeSubtraction(choice) * 1000000};
  world.SetSystemClock(shift, audience == TAudience::User,
                       [this, shift](const QString& error) { ClockSet(error, shift); });
}

void TClockAdjust::ClockSet(const QString& error, std::chrono::microseconds shift) {
  state.LastSetError = error;
  if (error.isEmpty()) {
    state.Correction = std::chrono::microseconds{0};
    world.SetCorrection(state.Correction);
    face.AddLog(Sj("時計を合わせました"));
    return Finish();
  }
  // The PC keeps its time; the program runs by the server's from now on.
  state.Correction = shift;
  world.SetCorrection(shift);
  messages.push_back(Sj("Error: 時計の設定に失敗（") + SjBytes(error) + Sj("）"));
  face.AddLog(Sj("時計を設定できないため、時刻のずれ ") + Seconds(shift.count()) +
              Sj("秒を補正して動作します"));
  Finish();
}

void TClockAdjust::Finish() {
  quietRetry.stop();
  // Everything below may run events (a message box): take the state first.
  const std::vector<std::string> said = std::move(messages);
  messages.clear();
  std::vector<std::function<void()>> dones = std::move(waiting);
  waiting.clear();
  const TAudience who = audience;
  for (const std::string& text : said) {
    if (who == TAudience::User && !run.IsClosing())
      face.ShowWarningInTurn(text);
    else
      face.AddLog(text);
  }
  for (auto& done : dones) done();
}

}  // namespace bw

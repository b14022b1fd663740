// The rehearsal of a scheduled bid, its checks one after another.
#include "engine/bidding/Rehearsal.h"

#include <QFile>

#include "engine/bidding/KeepAwake.h"
#include "engine/bidding/RehearsalRules.h"
#include "engine/bidding/ReservationRules.h"
#include "engine/clock/ClockAdjust.h"
#include "engine/clock/SntpPacket.h"
#include "engine/desktop/DesktopNotices.h"
#include "engine/readers/ItemPage.h"
#include "engine/readers/SavedPage.h"
#include "engine/readers/StatusPage.h"
#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/store/ListStore.h"
#include "engine/transfer/Endpoints.h"
#include "engine/transfer/TransferService.h"
#include "ground/CivilTime.h"
#include "ground/ListIndex.h"
#include "ground/ListModel.h"
#include "ground/SjisText.h"
#include "platform/Outside.h"

namespace bw {

namespace {

using C = TReservationColumn;
// One file for every step, removed before each request: a failed one then
// reads as no page, never as the step before's.
const QString kFile = QStringLiteral("rehearsal.html");

const std::string& Waiting() {
  static const std::string text = Sj("入札待ち");
  return text;
}

}  // namespace

TRehearsal::TRehearsal(const TServices& s, const TKeepAwake& keepAwake, TClockAdjust& clock,
                       TDesktopNotices& notices)
    : run(s.run),
      face(s.face),
      lists(s.lists),
      transfers(s.transfers),
      keepAwake(keepAwake),
      clock(clock),
      notices(notices) {
  elapsed.start();
}

void TRehearsal::Tick(const QDateTime& now) {
  if (run.IsClosing()) return;
  const std::int64_t nowCivil = CivilSecondsOf(now);
  while (!taken.empty() && taken.begin()->first < nowCivil) taken.erase(taken.begin());
  const TRehearsalSpan span = RehearsalSpan(nowCivil, run.Settings().RehearsalMin);
  if (span.To < span.From) return;
  const TListModel* list = lists.Model(ListIndex::Reservations);
  if (!list) return;
  for (const TKeepAwakeIndex::TWaiting& w : keepAwake.Index().WaitingBetween(span.From, span.To)) {
    if (!taken.insert({w.Second, w.Key}).second) continue;
    const int row = list->FindRowByKey(w.Key);
    if (row < 0) continue;
    const ListRow& r = list->Row(row);
    waiting.push_back(
        {w.Key, w.Second, SubItemOf(r, C::kAuctionId), SubItemOf(r, C::kAmount), r.Title, {}});
  }
  if (!job) StartNext();
}

void TRehearsal::StartNext() {
  while (!job && !waiting.empty() && !run.IsClosing() && Clear()) {
    job = std::move(waiting.front());
    waiting.pop_front();
    ++serial;
    if (!InTime()) {
      Abandon(true);
      continue;
    }
    face.AddLog(Sj("入札の予行: ") + job->Title + " (" + job->AuctionId + ")");
    Fetch(BiddingListUrl(), kFile, &TRehearsal::SignInDone);
  }
}

bool TRehearsal::InTime() const {
  return job && job->Second - CivilSecondsOf(run.World().Now()) >= kRehearsalCutoffSeconds;
}

bool TRehearsal::Clear() const {
  if (transfers.QuietWindowOpen()) return false;
  const std::int64_t nowCivil = CivilSecondsOf(run.World().Now());
  const std::optional<std::int64_t> next = keepAwake.Index().NextWaiting(nowCivil);
  return !next || *next - nowCivil >= kRehearsalCutoffSeconds;
}

void TRehearsal::Defer() {
  job->Problems.clear();
  waiting.push_front(std::move(*job));
  job.reset();
}

void TRehearsal::Fetch(const std::string& url, const QString& file, TStep done) {
  if (!InTime()) return Abandon(true);
  if (!Clear()) return Defer();
  QFile::remove(run.DataPath(file));
  const std::int64_t sent = elapsed.nsecsElapsed() / 1000;
  const bool started =
      transfers.StartQuietTransfer(TSlot::ListThread, url, false, file,
                                   [this, mine = serial, sent,
                                    done](const TTransferOutcome& outcome) {
                                     if (mine != serial || !job) return;
                                     if (outcome.Stopped() || run.IsClosing())
                                       return Abandon(false);
                                     (this->*done)(outcome, elapsed.nsecsElapsed() / 1000 - sent);
                                   },
                                   {});
  if (!started) Abandon(false);
}

void TRehearsal::SignInDone(const TTransferOutcome& outcome, std::int64_t) {
  const TSavedPage page = ReadSavedPage(run.DataPath(kFile));
  const bool read = outcome.Saved() && page.state == TSavedPage::Read;
  const std::string signedIn =
      read ? ParseStatusPage(page.text, ListIndex::Bidding).signedInId : std::string();
  if (auto problem = SignInProblem(read, signedIn, run.Session().LoginID))
    job->Problems.push_back(std::move(*problem));
  Fetch(ItemPageUrl(job->AuctionId), kFile, &TRehearsal::ItemDone);
}

void TRehearsal::RecordHost(const std::string& host, const TTransferOutcome& outcome,
                            std::int64_t micros) {
  const bool answered = outcome.Saved() || (outcome.Kind == TTransferOutcome::TKind::StatusError &&
                                            outcome.StatusCode > 0 && outcome.StatusCode < 500);
  if (answered)
    face.AddLog(RoundTripLine(host, micros));
  else if (auto problem = HostProblem(host, false))
    job->Problems.push_back(std::move(*problem));
}

void TRehearsal::ItemDone(const TTransferOutcome& outcome, std::int64_t micros) {
  const int group = ServerGroupOf(job->AuctionId);
  const std::size_t before = job->Problems.size();
  RecordHost(HostName(THostRole::ItemPage, group), outcome, micros);
  // A host that does not answer says all there is to say of its page.
  if (job->Problems.size() == before) {
    const TSavedPage page = ReadSavedPage(run.DataPath(kFile));
    std::optional<ItemPageResult> item;
    if (outcome.Saved() && page.state == TSavedPage::Read) item = ParseItemPage(page.text);
    const TItemDetail* detail = item && item->endTimeRead ? &item->detail : nullptr;
    if (auto problem = ItemProblem(detail, job->Amount))
      job->Problems.push_back(std::move(*problem));
  }
  Fetch(HostUrl(THostRole::Bid, group) + "/", kFile, &TRehearsal::BidHostDone);
}

void TRehearsal::BidHostDone(const TTransferOutcome& outcome, std::int64_t micros) {
  RecordHost(HostName(THostRole::Bid, ServerGroupOf(job->AuctionId)), outcome, micros);
  CheckClock();
}

void TRehearsal::CheckClock() {
  const TAppSettings& s = run.Settings();
  if (!s.AutoAdjust || s.HostName.empty()) return Finish();
  if (!InTime()) return Abandon(true);
  if (!Clear()) return Defer();
  // The exchange also sets the clock (or the program's correction) by what
  // it measures, as the half-hourly one does.
  const std::uint64_t answersBefore = clock.State().Answers;
  clock.AdjustClock(TClockAdjust::TAudience::Quiet, [this, mine = serial, answersBefore] {
    if (mine != serial || !job || run.IsClosing()) return;
    const TClockState& state = clock.State();
    const bool answered = state.Answers > answersBefore && state.LastMeasure;
    const std::int64_t offset = answered ? state.LastMeasure->offsetMicros : 0;
    if (auto problem = ClockProblem(answered, SntpOffsetTooLarge(offset), offset))
      job->Problems.push_back(std::move(*problem));
    Finish();
  });
}

void TRehearsal::Finish() {
  TJob done = std::move(*job);
  job.reset();
  TListModel* list = lists.Model(ListIndex::Reservations);
  const int row = list ? list->FindRowByKey(done.Key) : -1;
  // Cancelled, changed or fired meanwhile: what was found is of no use now.
  if (row >= 0 && SubItemOf(list->Row(row), C::kState) == Waiting()) {
    if (done.Problems.empty()) {
      face.AddLog(Sj("入札の予行: 問題ありません (") + done.AuctionId + ")");
      list->SetRowNote(done.Key, {});
    } else {
      for (const std::string& p : done.Problems)
        face.AddLog(Sj("入札の予行で問題 (") + done.AuctionId + "): " + p);
      const std::string text = ProblemsText(done.Problems);
      notices.Show(TNotice::RehearsalProblem, done.Title, done.AuctionId, text);
      list->SetRowNote(done.Key, Sj("予行: ") + text);
    }
  }
  StartNext();
}

void TRehearsal::Abandon(bool tooLate) {
  if (tooLate && job) face.AddLog(Sj("入札の直前のため予行しません (") + job->AuctionId + ")");
  job.reset();
  // A stop ends what is queued too; a rehearsal that comes too late leaves
  // the next to try.
  if (!tooLate) waiting.clear();
  StartNext();
}

}  // namespace bw

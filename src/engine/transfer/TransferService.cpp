// Starting a transfer, the waiting ones, the quiet window's held
// completions, the busy state and the stop command.
#include "engine/transfer/TransferService.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/run/Face.h"
#include "engine/run/Run.h"
#include "engine/transfer/HttpThread.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

// What the worker's results say about how it ended.
TTransferOutcome OutcomeOf(const THttpThread& worker) {
  using K = TTransferOutcome::TKind;
  TTransferOutcome outcome{K::Saved, worker.StatusCode, worker.ErrorText};
  if (worker.Terminated())
    outcome.Kind = K::Stopped;
  else if (!worker.ErrorText.empty())
    outcome.Kind = worker.StatusCode != 0 && worker.StatusCode != 200 && worker.StatusCode != 206
                       ? K::StatusError
                       : K::Failed;
  return outcome;
}

// Answers that must never stand for an earlier one: a failed transfer then
// reads as no page (no false bid success, no search looping on a stale page,
// no list shrunk to another page's rows). Item pages keep theirs for the
// cache rule.
bool FreshAnswerFile(const QString& fileName) {
  static const QStringList names{
      QStringLiteral("watchlist.html"), QStringLiteral("bidding.html"),
      QStringLiteral("selling.html"),   QStringLiteral("won.html"),
      QStringLiteral("closed.html"),    QStringLiteral("find.html"),
      QStringLiteral("bid_pre.html"),   QStringLiteral("placebid.html"),
  };
  return names.contains(fileName);
}

}  // namespace

TTransferService::TTransferService(TRun& run, TFace& face) : run(run), face(face) {}

bool TTransferService::StartTransfer(TSlot slot, const std::string& url, bool useCache,
                                     const QString& fileName, TTransferDone done,
                                     std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, false, false);
}

bool TTransferService::StartTransferFirst(TSlot slot, const std::string& url, bool useCache,
                                          const QString& fileName, TTransferDone done,
                                          std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, true, false);
}

bool TTransferService::StartQuietTransfer(TSlot slot, const std::string& url, bool useCache,
                                          const QString& fileName, TTransferDone done,
                                          std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, false, true);
}

bool TTransferService::StartTurnTransfer(TSlot slot, const std::string& url,
                                         const QString& fileName, TTransferDone done,
                                         std::function<bool(THttpThread&)> turn) {
  return StartTransferIn(slot, url, false, fileName, std::move(done), {}, false, false,
                         std::move(turn));
}

bool TTransferService::StartTransferIn(TSlot slot, const std::string& url, bool useCache,
                                       const QString& fileName, TTransferDone done,
                                       std::string_view text, bool first, bool yields,
                                       std::function<bool(THttpThread&)> turn) {
  if (run.IsClosing()) return false;
  const QString path = run.DataPath(fileName);
  TTransferReport reporter = [this](std::string_view report, bool toLog) {
    face.SetStatusPanel(2, report);
    if (toLog) face.AddLog(report);
  };
  THttpThread* worker = transfers.TakeSpare();
  if (worker)
    worker->Assign(url, useCache, path, run.Settings(), std::move(reporter));
  else
    worker = new THttpThread(url, useCache, path, run.Settings(), run.World(), std::move(reporter));
  worker->FreshAnswer = FreshAnswerFile(fileName);
  worker->WaitTurn = std::move(turn);
  THttpThread** slotRef = &Slot(slot);
  worker->OnTerminate = [this, worker, slot, slotRef, yields, done = std::move(done)] {
    transfers.Remove(worker);
    // The completion finds its slot free for what it starts next.
    if (*slotRef == worker) *slotRef = nullptr;
    // Inside the quiet window it reads its page once the window has ended.
    if (yields && QuietWindowOpen())
      held.push_back({slot, done, OutcomeOf(*worker)});
    else if (done)
      done(OutcomeOf(*worker));
    transfers.RepairSlot(slotRef, worker);
    StartWaitingTransfers();
  };
  *slotRef = worker;
  if (transfers.Add(worker, slotRef, path, first, yields, yields && QuietWindowOpen()))
    worker->Resume();
  if (!text.empty()) {
    face.SetStatusPanel(1, text);
    face.AddLog(text);
  }
  // The next one's worker, once this one's request is on its way.
  QTimer::singleShot(0, &context, [this] { PrepareSpareWorker(); });
  return true;
}

void TTransferService::StartWaitingTransfers() {
  for (THttpThread* next : transfers.TakeStartable(QuietWindowOpen())) next->Resume();
}

void TTransferService::ResumeQuietWork() {
  if (run.IsClosing()) return;
  // Each is taken off before it runs: a completion may let events run (a
  // box), and a nested tick must not run it again.
  while (!held.empty() && !run.IsClosing() && !QuietWindowOpen()) {
    THeld next = std::move(held.front());
    held.pop_front();
    if (next.done) next.done(next.outcome);
  }
  StartWaitingTransfers();
}

void TTransferService::PrepareSpareWorker() {
  if (run.IsClosing() || transfers.HasSpare()) return;
  transfers.KeepSpare(new THttpThread(run.World()));
}

bool TTransferService::SlotBusy(TSlot slot) const {
  return Slot(slot) != nullptr ||
         std::any_of(held.begin(), held.end(), [slot](const THeld& h) { return h.slot == slot; });
}

bool TTransferService::SlotFree(TSlot slot) {
  if (!SlotBusy(slot)) return true;
  static const std::string busyText = Sj("既に実行中です");
  face.ShowMessage(busyText, TMessageIcon::None, TMessageButtons::Ok);
  return false;
}

void TTransferService::StartUp() {
  if (transfers.Empty()) slotWorkers.fill(nullptr);
  PrepareSpareWorker();
}

void TTransferService::EnterBusy() {
  busy = true;
  face.ShowBusy(true);
}

void TTransferService::LeaveBusy() {
  busy = false;
  face.ShowBusy(false);
  face.ShowProgress(0, 0);
}

void TTransferService::EndOfWork() {
  if (workAhead && workAhead->AnyDue()) return;
  face.SetStatusPanel(1, {});
  face.SetStatusPanel(2, {});
  LeaveBusy();
}

void TTransferService::StopAll() {
  static const std::string stopping = Sj("中止処理中");
  static const std::string stopLog = Sj("中止します");
  // What the quiet window holds reads what arrived and starts nothing more.
  for (THeld& h : held) h.outcome.Kind = TTransferOutcome::TKind::Stopped;
  // The slotWorkers in their order, then any worker whose slot was taken over
  // or that still waits for its file.
  for (THttpThread* worker : slotWorkers)
    if (worker) worker->Terminate();
  for (const TTransfers::TRecord& r : transfers.Records()) r.worker->Terminate();
  face.SetStatusPanel(1, stopping);
  face.SetStatusPanel(2, {});
  face.AddLog(stopLog);
  // Blocks on purpose: no completion runs in between, so the transfers that
  // end within it end the busy state below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (!AnyTransferRunning()) EndOfWork();
}

}  // namespace bw

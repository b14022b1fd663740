// The window's transfer slots and busy state: starting a transfer, the two
// command sets, the end of work, the stop command.
#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "engine/transfer/HttpThread.h"
#include "engine/transfer/TransferSlots.h"
#include "ground/SjisText.h"
#include "window/Main.h"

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

bool TMainForm::StartTransfer(TSlot slot, const std::string& url, bool useCache,
                              const QString& fileName, TTransferDone done, std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, false, false);
}

bool TMainForm::StartTransferFirst(TSlot slot, const std::string& url, bool useCache,
                                   const QString& fileName, TTransferDone done,
                                   std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, true, false);
}

bool TMainForm::StartQuietTransfer(TSlot slot, const std::string& url, bool useCache,
                                   const QString& fileName, TTransferDone done,
                                   std::string_view text) {
  return StartTransferIn(slot, url, useCache, fileName, std::move(done), text, false, true);
}

bool TMainForm::StartTransferIn(TSlot slot, const std::string& url, bool useCache,
                                const QString& fileName, TTransferDone done, std::string_view text,
                                bool first, bool yields) {
  if (Closing) return false;
  const QString path = DataPath(fileName);
  TTransferReport reporter = [this](std::string_view report, bool toLog) {
    SetStatusPanel(2, report);
    if (toLog) AddLog(report);
  };
  THttpThread* worker = Transfers.TakeSpare();
  if (worker)
    worker->Assign(url, useCache, path, AppSettings, std::move(reporter));
  else
    worker = new THttpThread(url, useCache, path, AppSettings, Outside, std::move(reporter));
  worker->FreshAnswer = FreshAnswerFile(fileName);
  THttpThread** slotRef = &Slot(slot);
  worker->OnTerminate = [this, worker, slot, slotRef, yields, done = std::move(done)] {
    Transfers.Remove(worker);
    // The completion finds its slot free for what it starts next.
    if (*slotRef == worker) *slotRef = nullptr;
    // Inside the quiet window it reads its page once the window has ended.
    if (yields && Quiet.Open())
      Quiet.Hold(slot, done, OutcomeOf(*worker));
    else if (done)
      done(OutcomeOf(*worker));
    Transfers.RepairSlot(slotRef, worker);
    StartWaitingTransfers();
  };
  *slotRef = worker;
  if (Transfers.Add(worker, slotRef, path, first, yields, yields && Quiet.Open())) worker->Resume();
  if (!text.empty()) {
    SetStatusPanel(1, text);
    AddLog(text);
  }
  // The next one's worker, once this one's request is on its way.
  QTimer::singleShot(0, this, [this] { PrepareSpareWorker(); });
  return true;
}

void TMainForm::StartWaitingTransfers() {
  for (THttpThread* next : Transfers.TakeStartable(Quiet.Open())) next->Resume();
}

void TMainForm::ResumeQuietWork() {
  if (Closing) return;
  Quiet.RunHeld();
  StartWaitingTransfers();
}

void TMainForm::PrepareSpareWorker() {
  if (Closing || Transfers.HasSpare()) return;
  Transfers.KeepSpare(new THttpThread(Outside));
}

bool TMainForm::SlotFree(TSlot slot) {
  if (!SlotBusy(slot)) return true;
  static const std::string busy = Sj("既に実行中です");
  ShowMessage(busy, QMessageBox::NoIcon, QMessageBox::Ok);
  return false;
}

// Start-up's reset of the idle slots. A transfer already under way keeps its
// slot: emptying it would lose the worker to stop and to the close question.
void TMainForm::ResetTransferState() {
  if (Transfers.Empty()) Slots.fill(nullptr);
}

namespace {
template <typename T>
void Enable(T* control, bool on) {
  if (control) control->setEnabled(on);
}
}  // namespace

void TMainForm::EnterBusy() {
  Enable(btnStop, true);
  Enable(mnStop, true);
  Enable(btnRefresh, false);
  Enable(mnRefresh, false);
  Enable(NewList, false);
  Enable(btnFind, false);
  Enable(DetailNew, false);
  Enable(Forget, false);
  Enable(Remember, false);
  // The next list page read replaces its list.
  AppendFlag = false;
}

void TMainForm::LeaveBusy() {
  Enable(btnStop, false);
  Enable(mnStop, false);
  Enable(btnRefresh, true);
  Enable(mnRefresh, true);
  Enable(NewList, true);
  Enable(btnFind, true);
  Enable(DetailNew, true);
  Enable(Forget, true);
  // Remember stays as it is: the item menu enables it on the search tab.
  ShowProgress(0, 0);
}

void TMainForm::EndOfWork() {
  if (Refresh.State().AnyDue()) return;
  SetStatusPanel(1, {});
  SetStatusPanel(2, {});
  LeaveBusy();
}

bool TMainForm::AnyTransferRunning() const { return !Transfers.Empty(); }

void TMainForm::btnStopClick() {
  static const std::string question = Sj("中止しますか？");
  static const std::string stopping = Sj("中止処理中");
  static const std::string stopLog = Sj("中止します");
  if (ShowMessage(question, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  Enable(btnStop, false);
  // Each operation drops what it would start next; so does what the quiet
  // window holds.
  Quiet.Stop();
  Refresh.Stop();
  Mail.Stop();
  Search.Stop();
  Ratings.Stop();
  // The slots in their order, then any worker whose slot was taken over
  // or that still waits for its file.
  for (THttpThread* worker : Slots)
    if (worker) worker->Terminate();
  for (const TTransfers::TRecord& r : Transfers.Records()) r.worker->Terminate();
  SetStatusPanel(1, stopping);
  SetStatusPanel(2, {});
  AddLog(stopLog);
  // Blocks on purpose: no completion runs in between, so the transfers that
  // end within it end the busy state below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (!AnyTransferRunning()) EndOfWork();
}

}  // namespace bw

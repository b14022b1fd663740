// The window's transfer slots and busy state: starting a transfer, the two
// command sets, the end of work, the stop command.
#include "transfer/TransferSlots.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/Main.h"
#include "app/SjisText.h"
#include "transfer/HttpThread.h"

namespace bw {

TTransfers::~TTransfers() {
  // All are told before any is waited for: each notices within about a
  // second, and one after another that would add up.
  for (const TRecord& r : records) r.worker->AbandonSoon();
  const QDeadlineTimer deadline(3000);
  for (const TRecord& r : records) r.worker->Abandon(deadline);
  for (const TRecord& r : records) {
    // One still inside a system call after Abandon's wait is left to the
    // process's end rather than destroyed while it runs.
    if (!r.worker->isRunning()) delete r.worker;
  }
}

bool TTransfers::Add(THttpThread* worker, THttpThread** slot, const QString& file) {
  const bool busy = std::any_of(records.begin(), records.end(),
                                [&](const TRecord& r) { return r.file == file; });
  records.push_back({worker, slot, file, busy});
  return !busy;
}

void TTransfers::Remove(THttpThread* worker) {
  std::erase_if(records, [&](const TRecord& r) { return r.worker == worker; });
}

void TTransfers::RepairSlot(THttpThread** slot, const THttpThread* finished) {
  if (*slot == finished) *slot = nullptr;
  if (*slot) return;
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    if (it->slot == slot) {
      *slot = it->worker;
      return;
    }
}

THttpThread* TTransfers::TakeWaiting(const QString& file) {
  for (const TRecord& r : records)
    if (r.file == file && !r.waiting) return nullptr;
  for (TRecord& r : records)
    if (r.file == file && r.waiting) {
      r.waiting = false;
      return r.worker;
    }
  return nullptr;
}

// ---- the window's side ----

THttpThread* TMainForm::StartTransfer(THttpThread*& slot, const std::string& url, bool useCache,
                                      const QString& fileName, std::function<void()> done,
                                      std::string_view text) {
  if (Closing) return nullptr;
  const QString path = DataFolder + QLatin1Char('/') + fileName;
  auto* worker = new THttpThread(url, useCache, path, AppSettings, Outside,
                                 [this](std::string_view report, bool toLog) {
                                   SetStatusPanel(2, report);
                                   if (toLog) AddLog(report);
                                 });
  THttpThread** slotRef = &slot;
  worker->OnTerminate = [this, worker, slotRef, path, done = std::move(done)] {
    Transfers.Remove(worker);
    if (done) done();
    Transfers.RepairSlot(slotRef, worker);
    if (THttpThread* next = Transfers.TakeWaiting(path)) next->Resume();
  };
  slot = worker;
  if (Transfers.Add(worker, slotRef, path)) worker->Resume();
  if (!text.empty()) {
    SetStatusPanel(1, text);
    AddLog(text);
  }
  return worker;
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
}

void TMainForm::EndOfWork() {
  if (Refresh.AnyDue()) return;
  SetStatusPanel(1, {});
  SetStatusPanel(2, {});
  LeaveBusy();
}

bool TMainForm::AnyTransferRunning() const { return !Transfers.Empty(); }

void TMainForm::btnStopClick() {
  static const std::string question = Sj("中止しますか？");
  static const std::string stopping = Sj("中止処理中");
  static const std::string stopLog = Sj("中止します");
  // 1.
  if (ShowMessage(question, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  // 2., 3.
  Refresh.ClearDue();
  Enable(btnStop, false);
  // 4. The batch rating position joins this reset once ratings exist.
  Refresh.ListTransferActive = false;
  Refresh.DetailWalkList = -1;
  Refresh.DetailWalkRow = 0;
  // 5. The slots in their order, then any worker whose slot was taken over
  // or that still waits for its file.
  for (THttpThread* slot :
       {ListThread, BidThread, LoginThread, MailThread, FindThread, ValueThread, WatchThread})
    if (slot) slot->Terminate();
  for (const TTransfers::TRecord& r : Transfers.Records()) r.worker->Terminate();
  // 6.
  SetStatusPanel(1, stopping);
  SetStatusPanel(2, {});
  AddLog(stopLog);
  // 7. Blocks on purpose: no completion runs in between.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // 8.
  if (!AnyTransferRunning()) EndOfWork();
}

}  // namespace bw

#pragma once
// The transfer service: the seven slotWorkers, every worker until its completion
// has run, the spare worker that waits ready, the busy state of the
// commands and the stop command's end of every transfer. A completion of
// work that yields to the quiet window before a scheduled bid, arriving
// while the window is open, is held with its outcome and runs once it has
// ended, oldest first.
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "engine/transfer/TransferSlots.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TFace;
class THttpThread;
class TRun;

class TTransferService final {
public:
  TTransferService(TRun& run, TFace& face);
  TTransferService(const TTransferService&) = delete;
  TTransferService& operator=(const TTransferService&) = delete;

  // Wired once at start.
  void SetQuietGate(const TQuietGate& gate) { quiet = &gate; }
  void SetWorkAhead(const TWorkAhead& ahead) { workAhead = &ahead; }

  // Starts `url` into `fileName` of the data folder in `slot`; `done` runs on
  // the main thread with the outcome, whatever happened. `text` (CP932) goes
  // to status panel 1 and the log. False when nothing started (the program
  // closes). A transfer whose answer file another one is writing starts
  // when that one's completion has run.
  bool StartTransfer(TSlot slot, const std::string& url, bool useCache, const QString& fileName,
                     TTransferDone done, std::string_view text);
  // The same, ahead of the slot's other work: it waits for the transfer in
  // the slot (if any) and runs before anything started into the slot after
  // it, never beside another (a bid dialog's item page during a list chain).
  bool StartTransferFirst(TSlot slot, const std::string& url, bool useCache,
                          const QString& fileName, TTransferDone done, std::string_view text);
  // The same for work that yields to the quiet window (list pages, detail
  // steps, ratings, search pages): while it is open the request waits to go
  // out, and a completion that arrives waits to run, until it has ended.
  bool StartQuietTransfer(TSlot slot, const std::string& url, bool useCache,
                          const QString& fileName, TTransferDone done, std::string_view text);

  // The same for a request that goes at a moment of its own: its worker
  // starts at once and waits on its thread for `turn` (see
  // THttpThread::WaitTurn), then sends. Nothing is shown: the request is
  // not under way before its moment.
  bool StartTurnTransfer(TSlot slot, const std::string& url, const QString& fileName,
                         TTransferDone done, std::function<bool(THttpThread&)> turn);

  bool QuietWindowOpen() const { return quiet && quiet->QuietWindowOpen(); }
  // Once the quiet window has ended, what it held goes on; each tick asks,
  // and so does a bid whose place-bid has gone.
  void ResumeQuietWork();

  // A slot holds a transfer, or a completion held for the quiet window.
  bool SlotBusy(TSlot slot) const;
  // Shows "既に実行中です" and returns false when `slot` is busy.
  bool SlotFree(TSlot slot);
  // Some transfer of the run is still under way (also one whose slot was
  // taken over, or that waits for its file).
  bool AnyTransferRunning() const { return !transfers.Empty(); }
  // The worker the slot names now; null when it is empty.
  const THttpThread* SlotWorker(TSlot slot) const { return Slot(slot); }
  // Every worker of the run until its completion has run.
  const TTransfers& Running() const { return transfers; }

  // The busy state: a command is under way (stop is offered).
  void EnterBusy();
  // The end of a command: idle again unless the refresh cycle has more due.
  void EndOfWork();
  bool IsBusy() const { return busy; }

  // The stop command, after the operations were told: every worker is
  // ended, and what the quiet window holds reads as stopped. Waits a
  // moment on purpose, so that transfers ending within it end the busy
  // state here.
  void StopAll();

  // Start-up: a transfer already under way (one a test started) keeps its
  // slot; otherwise the slotWorkers are empty. The first worker then waits ready.
  void StartUp();
  void PrepareSpareWorker();

private:
  bool StartTransferIn(TSlot slot, const std::string& url, bool useCache, const QString& fileName,
                       TTransferDone done, std::string_view text, bool first, bool yields,
                       std::function<bool(THttpThread&)> turn = {});
  // The waiting transfers whose turn has come.
  void StartWaitingTransfers();
  void LeaveBusy();
  THttpThread*& Slot(TSlot slot) { return slotWorkers[static_cast<std::size_t>(slot)]; }
  THttpThread* Slot(TSlot slot) const { return slotWorkers[static_cast<std::size_t>(slot)]; }

  struct THeld {
    TSlot slot;
    TTransferDone done;
    TTransferOutcome outcome;
  };

  TRun& run;
  TFace& face;
  const TQuietGate* quiet = nullptr;
  const TWorkAhead* workAhead = nullptr;
  // One slot per purpose: the worker of the request in flight, or empty.
  // The slot is emptied before its completion runs; a slot whose transfer
  // was taken over then names the older one still running.
  std::array<THttpThread*, kSlotCount> slotWorkers{};
  TTransfers transfers;
  std::deque<THeld> held;
  bool busy = false;
  QObject context;  // for the spare worker's queued preparation
};

}  // namespace bw

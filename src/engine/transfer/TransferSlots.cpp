// The transfer slots: which worker holds which slot, the requests that wait
// for a slot or an answer file, and the spare worker.
#include "engine/transfer/TransferSlots.h"

#include <QDeadlineTimer>

#include <utility>
#include <vector>

#include "engine/transfer/HttpThread.h"

namespace bw {

TTransfers::~TTransfers() {
  // The spare has no request: it ends as soon as it is told.
  if (spare) {
    spare->Abandon();
    if (!spare->isRunning()) delete spare;
  }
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

THttpThread* TTransfers::TakeSpare() { return std::exchange(spare, nullptr); }

void TTransfers::KeepSpare(THttpThread* worker) {
  if (spare) {
    worker->Abandon();
    delete worker;
    return;
  }
  spare = worker;
}

bool TTransfers::MustWait(const TRecord& r, bool quiet) const {
  if (r.yields && quiet) return true;
  bool before = true;  // other is older than r
  for (const TRecord& o : records) {
    if (&o == &r) {
      before = false;
      continue;
    }
    // One writer of a file at a time, in the order they came.
    if (o.file == r.file && (before || !o.waiting)) return true;
    if (o.slot != r.slot) continue;
    if (r.first && !o.waiting) return true;
    // Also one that waited (for its file, for the quiet window) while a
    // later first went ahead.
    if (!r.first && o.first && (before || !o.waiting)) return true;
  }
  return false;
}

bool TTransfers::Add(THttpThread* worker, THttpThread** slot, const QString& file, bool first,
                     bool yields, bool quiet) {
  records.push_back({worker, slot, file, false, first, yields});
  records.back().waiting = MustWait(records.back(), quiet);
  return !records.back().waiting;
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

std::vector<THttpThread*> TTransfers::TakeStartable(bool quiet) {
  std::vector<THttpThread*> start;
  for (const bool first : {true, false})
    for (TRecord& r : records)
      if (r.waiting && r.first == first && !MustWait(r, quiet)) {
        r.waiting = false;
        start.push_back(r.worker);
      }
  return start;
}

}  // namespace bw

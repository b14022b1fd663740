#pragma once
// Every worker of the run from its start until its completion has run, also
// one whose slot a newer transfer has taken over, and one that waits because
// another transfer is writing its answer file. The window's stop command and
// close question look here, not only at the seven slots.
#include <QString>

#include <vector>

namespace bw {

class THttpThread;

class TTransfers final {
public:
  TTransfers() = default;
  TTransfers(const TTransfers&) = delete;
  TTransfers& operator=(const TTransfers&) = delete;
  // At exit: running workers are ended at once and their completions dropped.
  ~TTransfers();

  struct TRecord {
    THttpThread* worker;
    THttpThread** slot;  // the window's slot it was started in
    QString file;        // full path of its answer file
    bool waiting;        // not started yet: see Add
    bool first;          // goes ahead of the slot's later transfers
    bool yields;         // waits while the quiet window before a bid is open
  };

  // Records a new worker; true when it may start now. It waits while another
  // transfer writes the same file. A `first` one also waits for the one
  // running in its slot, and the slot's transfers wait for it in turn: it
  // goes next, and never beside another in the slot. One that `yields`
  // waits while `quiet` (the quiet window is open).
  bool Add(THttpThread* worker, THttpThread** slot, const QString& file, bool first = false,
           bool yields = false, bool quiet = false);
  // The worker's completion is about to run: it no longer counts as running.
  void Remove(THttpThread* worker);
  // After a completion: a slot still naming the finished worker is emptied,
  // and an empty slot names the newest transfer still running in it.
  void RepairSlot(THttpThread** slot, const THttpThread* finished);
  // After a completion, and when the quiet window ends: the waiting workers
  // that may start now, `first` ones ahead, each marked started.
  std::vector<THttpThread*> TakeStartable(bool quiet = false);

  bool Empty() const { return records.empty(); }
  const std::vector<TRecord>& Records() const { return records; }

  // The next transfer's worker, its thread already waiting (see THttpThread's
  // spare); null when there is none. Taken, it is the caller's.
  THttpThread* TakeSpare();
  bool HasSpare() const { return spare != nullptr; }
  void KeepSpare(THttpThread* worker);

private:
  bool MustWait(const TRecord& r, bool quiet) const;
  std::vector<TRecord> records;
  THttpThread* spare = nullptr;
};

}  // namespace bw

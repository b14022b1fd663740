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
    bool waiting;        // not started yet: its file is being written by another
  };

  // Records a new worker; true when it may start now, false when it must
  // wait for the transfer that writes the same file.
  bool Add(THttpThread* worker, THttpThread** slot, const QString& file);
  // The worker's completion is about to run: it no longer counts as running.
  void Remove(THttpThread* worker);
  // After a completion: a slot still naming the finished worker is emptied,
  // and an empty slot names the newest transfer still running in it.
  void RepairSlot(THttpThread** slot, const THttpThread* finished);
  // The first waiting worker for `file`, if no other transfer writes it now;
  // it is marked started.
  THttpThread* TakeWaiting(const QString& file);

  bool Empty() const { return records.empty(); }
  const std::vector<TRecord>& Records() const { return records; }

private:
  std::vector<TRecord> records;
};

}  // namespace bw

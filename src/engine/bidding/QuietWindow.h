#pragma once
// The quiet window before a scheduled bid (QuietRules.h), as the window
// keeps it: the rule asked with the reservation list's index, the corrected
// clock and the bid road; and the completions of work that yields to it
// (list pages, detail steps, ratings, search pages) that arrive while it is
// open, held with their outcomes and run in order once it has ended. The
// requests that wait for it wait in the transfer layer (TTransfers).
#include <deque>

#include "engine/OperationHost.h"

namespace bw {

class TBidding;
class TKeepAwake;

class TQuietWindow final {
public:
  TQuietWindow(TOperationHost& host, const TKeepAwake& keepAwake, TBidding& bidding);
  TQuietWindow(const TQuietWindow&) = delete;
  TQuietWindow& operator=(const TQuietWindow&) = delete;

  bool Open() const;
  // A completion that arrived while the window is open: it runs with
  // `outcome` from RunHeld. Its slot counts as busy until then.
  void Hold(TSlot slot, TTransferDone done, const TTransferOutcome& outcome);
  bool Holds(TSlot slot) const;
  bool Holding() const { return !held.empty(); }
  // The held completions, oldest first, for as long as the window stays shut.
  void RunHeld();
  // The stop command: what is held reads what arrived and starts nothing
  // more, as a transfer that stop ended.
  void Stop();

private:
  struct THeld {
    TSlot slot;
    TTransferDone done;
    TTransferOutcome outcome;
  };
  TOperationHost& host;
  const TKeepAwake& keepAwake;
  const TBidding& bidding;
  std::deque<THeld> held;
};

}  // namespace bw

#include "engine/bidding/QuietWindow.h"

#include <algorithm>

#include "engine/bidding/Bids.h"
#include "engine/bidding/QuietRules.h"
#include "engine/desktop/KeepAwake.h"
#include "ground/CivilTime.h"
#include "platform/Outside.h"

namespace bw {

TQuietWindow::TQuietWindow(TOperationHost& host, const TKeepAwake& keepAwake, TBidding& bidding)
    : host(host), keepAwake(keepAwake), bidding(bidding) {
  bidding.QuietMayEnd = [this] { this->host.ResumeQuietWork(); };
}

bool TQuietWindow::Open() const {
  return QuietWindowOpen(keepAwake.Index(), CivilMillisecondsOf(host.World().Now()),
                         bidding.Road());
}

void TQuietWindow::Hold(TSlot slot, TTransferDone done, const TTransferOutcome& outcome) {
  held.push_back({slot, std::move(done), outcome});
}

bool TQuietWindow::Holds(TSlot slot) const {
  return std::any_of(held.begin(), held.end(), [slot](const THeld& h) { return h.slot == slot; });
}

void TQuietWindow::RunHeld() {
  // Each is taken off before it runs: a completion may let events run (a
  // box), and a nested tick must not run it again.
  while (!held.empty() && !host.IsClosing() && !Open()) {
    THeld next = std::move(held.front());
    held.pop_front();
    if (next.done) next.done(next.outcome);
  }
}

void TQuietWindow::Stop() {
  for (THeld& h : held) h.outcome.Kind = TTransferOutcome::TKind::Stopped;
}

}  // namespace bw

#include "engine/bidding/QuietWindow.h"

#include "engine/bidding/Bids.h"
#include "engine/bidding/KeepAwake.h"
#include "engine/bidding/QuietRules.h"
#include "engine/run/Run.h"
#include "ground/CivilTime.h"
#include "platform/Outside.h"

namespace bw {

TQuietWindow::TQuietWindow(TRun& run, const TKeepAwake& keepAwake, const TBidding& bidding)
    : run(run), keepAwake(keepAwake), bidding(bidding) {}

bool TQuietWindow::QuietWindowOpen() const {
  return bw::QuietWindowOpen(keepAwake.Index(), CivilMillisecondsOf(run.World().Now()),
                             bidding.Road());
}

}  // namespace bw

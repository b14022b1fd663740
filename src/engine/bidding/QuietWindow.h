#pragma once
// The quiet window before a scheduled bid (QuietRules.h), as the run keeps
// it: the rule asked with the reservation list's index, the corrected clock
// and the bid road. The transfer service asks it before every start and
// completion of work that yields to it; the requests and completions it
// holds wait there.
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TBidding;
class TKeepAwake;
class TRun;

class TQuietWindow final : public TQuietGate {
public:
  TQuietWindow(TRun& run, const TKeepAwake& keepAwake, const TBidding& bidding);
  TQuietWindow(const TQuietWindow&) = delete;
  TQuietWindow& operator=(const TQuietWindow&) = delete;

  bool QuietWindowOpen() const override;

private:
  TRun& run;
  const TKeepAwake& keepAwake;
  const TBidding& bidding;
};

}  // namespace bw

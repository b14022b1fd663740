#pragma once
// Bids in two stages (TwoStageRules.h), as the run keeps them: the tick
// starts each waiting reservation's preview PreviewLead seconds before its
// second, and the bid of that row takes the token at its second. The
// preview's answer file is read and removed at once: its token is kept in
// memory only.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/bidding/TwoStageRules.h"
#include "engine/transfer/TransferTypes.h"

namespace bw {

class TFace;
class TListStore;
class TRun;
class TTransferService;

class TEarlyPreviews final {
public:
  TEarlyPreviews(TRun& run, TFace& face, TListStore& lists, TTransferService& transfers);
  TEarlyPreviews(const TEarlyPreviews&) = delete;
  TEarlyPreviews& operator=(const TEarlyPreviews&) = delete;

  // The tick looks at the second `clockText`: the previews of the rows that
  // wait for the second PreviewLead after it go now.
  void StartDue(std::string_view clockText);
  // At a bid's second (see TPreviewTokens::Take).
  std::optional<TEarlyPreview> Take(const TBidOrder& order) { return tokens.Take(order); }
  void Forget(std::uint64_t rowKey) { tokens.Forget(rowKey); }
  // The row's early preview has gone and its answer is not back; has gone.
  bool Pending(std::uint64_t rowKey) const { return tokens.Pending(rowKey); }
  bool Has(std::uint64_t rowKey) const { return tokens.Has(rowKey); }
  bool AnyInFlight() const { return tokens.AnyInFlight(); }

private:
  void PreviewDone(std::uint64_t rowKey, const TTransferOutcome& outcome);

  TRun& run;
  TFace& face;
  TListStore& lists;
  TTransferService& transfers;
  TPreviewTokens tokens;
};

}  // namespace bw

#pragma once
// The rules of a bid in two stages, free of Qt: the preview of a reservation
// is fetched some seconds before its second and its token kept in memory, so
// that in the second only the place-bid goes. A preview that failed, or whose
// answer is not back by the second, leaves the bid to go in one stage.
// Times are local civil milliseconds (ReservationRules' seconds x 1000).
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/bidding/BidRules.h"

namespace bw {

// One early preview, from its request to the bid that takes its token.
struct TEarlyPreview {
  std::string AuctionId, Amount;
  int Quantity = 1;
  std::int64_t SentMs = 0;
  bool Back = false;  // its answer was read
  std::string Token;  // empty when the answer held none
};

// The early previews of the run by reservation row key. Tokens live here
// only; no file keeps one.
class TPreviewTokens final {
public:
  // The preview of `order` went out at `sentMs`; a kept one of the row is replaced.
  void Started(const TBidOrder& order, std::int64_t sentMs);
  // Its answer: the token it held, or none. False when nothing waits for it
  // (its bid went meanwhile, or the row was forgotten): the answer is dropped.
  bool Answered(std::uint64_t rowKey, std::optional<std::string> token);
  // At the bid's second: the preview of its row, taken out whatever it holds
  // (a late answer then finds nothing). Only one that is back with a token
  // and was made for the same auction, amount and quantity is given.
  std::optional<TEarlyPreview> Take(const TBidOrder& order);
  void Forget(std::uint64_t rowKey) { kept.erase(rowKey); }
  bool Has(std::uint64_t rowKey) const { return kept.count(rowKey) != 0; }
  // The row's preview has gone and its answer is not back.
  bool Pending(std::uint64_t rowKey) const {
    const auto it = kept.find(rowKey);
    return it != kept.end() && !it->second.Back;
  }
  // Some early preview has gone and its answer is not back.
  bool AnyInFlight() const;

private:
  std::map<std::uint64_t, TEarlyPreview> kept;
};

// How the stages of a bid went, for the log: the preview early or in the
// second, then the place-bid. Milliseconds of civil time.
struct TBidStages {
  bool EarlyPreview = false;
  std::int64_t PreviewMs = 0;
  std::int64_t PlaceBidMs = 0;  // 0: it never went
};
// "入札確認 07/20 22:59:50.004（事前）、入札 07/20 23:00:00.001"; the place-bid
// part is left out when it never went.
std::string BidStagesLogLine(const TBidStages& stages);

}  // namespace bw

/*
 * Keeps one early preview per row key: Started files it, Answered marks it back with its token,
 * and Take removes it, handing it over only if it still fits the order. A token is used only when
 * the calls come in that order. BidStagesLogLine separately turns the times of a bid's stages into
 * log text.
 */
#include "engine/bidding/TwoStageRules.h"

#include <algorithm>
#include <cstdio>

#include "engine/bidding/ReservationRules.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

std::string ClockTextOfMs(std::int64_t ms) {
  // Rounds down instead of toward zero, so the fraction stays within 0 to 999 for negative times
  // too: -1 ms gives second -1 and ".999".
  const std::int64_t seconds = ms / 1000 - (ms % 1000 < 0);
  char frac[8];
  std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms - seconds * 1000));
  return ClockTextOfSeconds(seconds) + frac;
}

}  // namespace

void TPreviewTokens::Started(const TBidOrder& order, std::int64_t sentMs) {
  kept[order.RowKey] = {order.AuctionId, order.Amount, order.Quantity, sentMs, false, {}};
}

bool TPreviewTokens::Answered(std::uint64_t rowKey, std::optional<std::string> token) {
  const auto it = kept.find(rowKey);
  // Only the first answer counts; a second one for the same row leaves the token as it is.
  if (it == kept.end() || it->second.Back) return false;
  it->second.Back = true;
  it->second.Token = token.value_or(std::string());
  return true;
}

std::optional<TEarlyPreview> TPreviewTokens::Take(const TBidOrder& order) {
  const auto it = kept.find(order.RowKey);
  if (it == kept.end()) return std::nullopt;
  TEarlyPreview preview = std::move(it->second);
  kept.erase(it);
  if (!preview.Back || preview.Token.empty() || preview.AuctionId != order.AuctionId ||
      preview.Amount != order.Amount || preview.Quantity != order.Quantity)
    return std::nullopt;
  return preview;
}

bool TPreviewTokens::AnyInFlight() const {
  return std::any_of(kept.begin(), kept.end(), [](const auto& k) { return !k.second.Back; });
}

std::string BidStagesLogLine(const TBidStages& stages) {
  static const std::string preview = Sj("入札確認 "), early = Sj("（事前）"), place = Sj("、入札 ");
  std::string line = preview + ClockTextOfMs(stages.PreviewMs);
  if (stages.EarlyPreview) line += early;
  if (stages.PlaceBidMs != 0) line += place + ClockTextOfMs(stages.PlaceBidMs);
  return line;
}

}  // namespace bw

/*
 * Derives a row's feedback address and saved-page file name from its auction ID, refusing with
 * nullopt rather than altering either.
 */
#include "engine/ratings/RatingRules.h"

#include "engine/transfer/Endpoints.h"
#include "ground/ListRow.h"

namespace bw {

std::optional<std::string> RatingPageUrl(std::string_view target, std::string_view auctionId) {
  std::string url = FeedbackUrl(target, auctionId);
  // Exactly 255 bytes still passes; 256 is refused.
  if (url.size() > RatingUrlMax) return std::nullopt;
  return url;
}

std::optional<std::string> RatingFileName(std::string_view auctionId) {
  if (!AuctionIdNamesFile(auctionId)) return std::nullopt;
  std::string name = "v";
  name.append(auctionId);
  name += ".html";
  return name;
}

}  // namespace bw

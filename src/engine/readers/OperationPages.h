#pragma once
// Readers of the pages that answer an operation: the bid preview, the
// place-bid result, the mobile mail confirmation and the feedback page. Each
// takes the whole page already converted to CP932 (ConvertEucPage).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// The value `a` of the bid preview's confirmation form: the first form must
// be the place-bid form. nullopt when it is not (no bid may be sent); an empty
// token when the value has no closing quote.
std::optional<std::string> ReadBidPreviewToken(std::string_view page);

struct PlaceBidResult {
  bool apology = false;  // "申し訳": the service explains a refusal
  bool highest = false;  // "最高値": the bid is the highest, the bid succeeded
};
PlaceBidResult ReadPlaceBidResult(std::string_view page);

// A reason the service gives is cut to this many bytes.
inline constexpr std::size_t kPlaceBidReasonLimit = 240;
// The service's own sentence around "申し訳", as a person reads it: from the
// start of the text it stands in to the end of its block (a paragraph, cell,
// list item or division), tags dropped, the common entities read, blanks
// folded into one; at most kPlaceBidReasonLimit bytes, never half a
// character. Empty when the page has no "申し訳".
std::string ReadPlaceBidReason(std::string_view page);

// The confirmation value of the mobile mail page (the form's "passwd" field).
// nullopt when the form, "passwd", "value" or "size" is missing.
std::optional<std::string> ReadMobileConfirmValue(std::string_view page);

// The rating text of a feedback page: the text of the last pair "「 " ... " 」",
// or "なし" when there is none.
std::string ReadRatingText(std::string_view page);

}  // namespace bw

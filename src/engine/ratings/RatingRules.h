#pragma once
// The feedback page of a won or closed row, without Qt: its address and the
// file it is kept in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// Longest feedback address (the old 256-byte buffer, NUL not counted).
inline constexpr std::size_t RatingUrlMax = 255;

// The feedback page of the auction for the other party `target` (sub-item 2),
// on the edit host of the ID's group by the letter-anywhere test; refused when
// longer than RatingUrlMax (a cut address would rate someone else).
std::optional<std::string> RatingPageUrl(std::string_view target, std::string_view auctionId);

// "v", the auction ID and ".html": the file name in the data folder, only for
// an ID that may name a file there.
std::optional<std::string> RatingFileName(std::string_view auctionId);

}  // namespace bw

#pragma once
// The removal list of a watch-list edit: which auctions a removal names and
// how the request's query part spells them.
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ListRow;

// "aidlist=<id>" per auction, joined by "&&", nothing after the last; IDs
// inserted as InsertedValue gives them.
std::string RemovalList(const std::vector<std::string>& auctionIds);

// The auction IDs of the rows whose time-left column (sub-item 3) is exactly
// "終了", top to bottom.
std::vector<std::string> EndedAuctionIds(const std::vector<ListRow>& rows);

}  // namespace bw

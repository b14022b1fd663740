/*
 * Builds the bid dialog's item view from an item's detail record, alone or together with a list
 * row, and parses the typed lead time. Both view builders start from the same detail fields, then
 * add price, bidder and time left from their own source.
 */
#include "engine/bidding/BidFormRules.h"

#include <algorithm>

#include "ground/SettingsFile.h"
#include "ground/SjisText.h"

namespace bw {

namespace {

TBidItemView DetailView(TBiddingMode mode, const std::string& title, const TItemDetail& detail) {
  TBidItemView view;
  view.Mode = mode;
  view.Title = title;
  view.BidUnit = detail.Rows[TItemDetail::kBidUnit];
  view.WishPrice = detail.Rows[TItemDetail::kWishPrice];
  view.OnOffer = detail.Rows[TItemDetail::kQuantity];
  view.AutoExtend = detail.AutoExtend;
  return view;
}

}  // namespace

TLeadTime LeadTimeOfFields(std::string_view hour, std::string_view min, std::string_view sec) {
  // Each field falls back on its own: an unreadable hour beside a minute of 20 and a second of 5
  // still gives 0, 20, 5.
  return {ParseIniInteger(hour).value_or(0), ParseIniInteger(min).value_or(15),
          ParseIniInteger(sec).value_or(0)};
}

TBidItemView ItemViewOfRow(TBiddingMode mode, const ListRow& row, const TItemDetail& detail) {
  TBidItemView view = DetailView(mode, row.Title, detail);
  view.Price = SubItemOf(row, TSubItem::kPrice);
  view.Bidder = SubItemOf(row, TSubItem::kBidder);
  view.TimeLeft = SubItemOf(row, TSubItem::kRemaining);
  return view;
}

TBidItemView ItemViewOfDetail(TBiddingMode mode, const std::string& title,
                              const TItemDetail& detail) {
  TBidItemView view = DetailView(mode, title, detail);
  view.Price = detail.Rows[TItemDetail::kPrice];
  view.Bidder = detail.Rows[TItemDetail::kBidder];
  static const std::string paren = Sj("（");
  const std::string& left = detail.Rows[TItemDetail::kTimeLeft];
  // Without a remark find returns npos, which min brings down to the text's size, so the whole
  // text is kept.
  view.TimeLeft = left.substr(0, std::min(left.find(paren), left.size()));
  return view;
}

}  // namespace bw

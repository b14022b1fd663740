#pragma once
// The bid dialog's values made from what the lists and item pages hold, and
// its lead-time fields read, free of Qt.
#include <string>
#include <string_view>

#include "engine/readers/ItemPage.h"
#include "engine/run/BidForms.h"
#include "ground/ListRow.h"

namespace bw {

// The lead-time fields read as the settings file reads a number; a field
// that is not one counts as the dialog's default, 0 hours 15 minutes 0 seconds.
TLeadTime LeadTimeOfFields(std::string_view hour, std::string_view min, std::string_view sec);

// The item as a list row shows it (title, price, bidder, time left), with the
// bid unit, wish price, quantity on offer and auto-extension of its detail record.
TBidItemView ItemViewOfRow(TBiddingMode mode, const ListRow& row, const TItemDetail& detail);
// The item as its detail record alone shows it, under `title`; the time left
// loses its remark in "（…）".
TBidItemView ItemViewOfDetail(TBiddingMode mode, const std::string& title,
                              const TItemDetail& detail);

}  // namespace bw

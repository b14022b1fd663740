#pragma once
// The bid and login dialogs' values, free of Qt: what an operation hands a
// dialog and what the dialog answers. Texts are Shift-JIS bytes.
#include <string>
#include <string_view>

#include "engine/bidding/ReservationRules.h"
#include "engine/readers/ItemPage.h"
#include "ground/ListRow.h"
#include "ground/Secret.h"

namespace bw {

enum class TBiddingMode { BidNow, NewReservation, ChangedReservation };

// What the bid dialog shows of the item besides the form; none of it is typed.
struct TBidItemView {
  TBiddingMode Mode = TBiddingMode::NewReservation;
  std::string Title;
  std::string Price;
  std::string Bidder;  // highest bidder (bid count on a search row)
  std::string TimeLeft;
  std::string BidUnit;
  std::string WishPrice;
  std::string OnOffer;  // the quantity on offer
  bool AutoExtend = false;
};

// One bid as the dialog takes and gives it. The auction ID and the end time
// are shown, not typed; the lead time counts for a reservation only. The
// defaults are the dialog's own.
struct TBidForm {
  std::string AuctionId;
  std::string EndTime;
  std::string Amount;
  std::string Quantity = "1";  // as typed: a reservation row keeps the text
  TSecret Password;
  TLeadTime Lead{0, 15, 0};
};

// The login dialog's ID and password, as typed.
struct TLoginForm {
  std::string LoginID;
  TSecret Password;
};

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

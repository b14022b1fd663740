#pragma once
// The bid and login dialogs' values, free of Qt: what an operation hands a
// dialog and what the dialog answers. Texts are Shift-JIS bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "ground/Secret.h"

namespace bw {

// The lead time that separates a reservation's second from its auction's end.
struct TLeadTime {
  std::int64_t Hour = 0, Min = 0, Sec = 0;
};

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
  // The last attempt on the auction, as the bid record has it; empty when none.
  std::string LastAttempt;
  // The reservations of groups, for the warning of a member that ends too
  // close to another (GroupRules.h): civil seconds of their end and their
  // reservation second, and this item's end.
  struct TGroupMember {
    int Group = 0;
    std::int64_t End = 0, Second = 0;
  };
  std::vector<TGroupMember> GroupMembers;
  std::int64_t EndCivil = 0;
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
  std::string Group;  // a reservation's group number as typed; empty for none
};

// The login dialog's ID and password, as typed.
struct TLoginForm {
  std::string LoginID;
  TSecret Password;
};

}  // namespace bw

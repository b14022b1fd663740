# Bidding now and scheduled bids: pure rules and the dialogs' values in
# bwcore, the dialogs and the operation objects in bwapp.
bw_sources(
  CORE BidRules.h BidRules.cpp ReservationRules.h ReservationRules.cpp BidForms.h BidForms.cpp
  APP FormDialogs.h Bidding.h BiddingBox.cpp Bids.h Bids.cpp Reservations.h Reservations.cpp
)

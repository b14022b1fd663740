# Bidding now and scheduled bids: pure rules in bwcore, the dialog and the
# operation objects in bwapp.
bw_sources(
  CORE BidRules.h BidRules.cpp ReservationRules.h ReservationRules.cpp
  APP Bidding.h BiddingBox.cpp Bids.h Bids.cpp Reservations.h Reservations.cpp
)

# Bids made now and scheduled bids, with the quiet window before each.
bw_sources(
  CORE BidRules.h BidRules.cpp ReservationRules.h ReservationRules.cpp BidForms.h BidForms.cpp
       QuietRules.h QuietRules.cpp
  ENGINE Bids.h Bids.cpp Reservations.h Reservations.cpp QuietWindow.h QuietWindow.cpp
)

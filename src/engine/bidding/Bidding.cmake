# Bids made now and scheduled bids: the quiet window before each, the sleep
# lock while one waits, and the report of those missed while the program was
# not running.
bw_sources(
  CORE BidRules.h BidRules.cpp BidFormRules.h BidFormRules.cpp ReservationRules.h ReservationRules.cpp
       QuietRules.h QuietRules.cpp DesktopRules.h DesktopRules.cpp
       BidShot.h BidShot.cpp
  ENGINE Bids.h Bids.cpp Reservations.h Reservations.cpp QuietWindow.h QuietWindow.cpp KeepAwake.h
         KeepAwake.cpp MissedReservations.h MissedReservations.cpp
         BidTimer.h BidTimer.cpp
)

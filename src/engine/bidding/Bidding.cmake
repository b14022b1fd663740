# Bids made now and scheduled bids: the quiet window before each, the sleep
# lock while one waits, the next one's countdown and rehearsal, and the
# report of those missed while the program was not running.
bw_sources(
  CORE BidRules.h BidRules.cpp BidFormRules.h BidFormRules.cpp ReservationRules.h ReservationRules.cpp
       QuietRules.h QuietRules.cpp DesktopRules.h DesktopRules.cpp BidRecordRules.h BidRecordRules.cpp
       CountdownRules.h CountdownRules.cpp RehearsalRules.h RehearsalRules.cpp TwoStageRules.h
       TwoStageRules.cpp GroupRules.h GroupRules.cpp BidShot.h BidShot.cpp
  ENGINE Bids.h Bids.cpp Reservations.h Reservations.cpp QuietWindow.h QuietWindow.cpp KeepAwake.h
         KeepAwake.cpp MissedReservations.h MissedReservations.cpp BidRecord.h BidRecord.cpp
         Countdown.h Countdown.cpp Rehearsal.h Rehearsal.cpp TwoStage.h TwoStage.cpp Groups.h Groups.cpp
         BidTimer.h BidTimer.cpp
)

# Life on the desktop: the sleep lock, notices, missed reservations.
bw_sources(
  CORE DesktopRules.h DesktopRules.cpp
  ENGINE KeepAwake.h KeepAwake.cpp DesktopNotices.h DesktopNotices.cpp MissedReservations.h
         MissedReservations.cpp
)

# What the reservation list and the alerts ask of the desktop: keeping the
# machine awake, notifications, the report of missed reservations.
bw_sources(
  CORE DesktopRules.h DesktopRules.cpp
  APP CivilTime.h KeepAwake.h KeepAwake.cpp DesktopNotices.h DesktopNotices.cpp
      MissedReservations.h MissedReservations.cpp
)

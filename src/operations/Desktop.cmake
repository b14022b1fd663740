# What the reservation list and the alerts ask of the desktop: keeping the
# machine awake, notifications, the report of missed reservations.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DesktopRules.h
  ${CMAKE_CURRENT_LIST_DIR}/DesktopRules.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CivilTime.h
    ${CMAKE_CURRENT_LIST_DIR}/KeepAwake.h
    ${CMAKE_CURRENT_LIST_DIR}/KeepAwake.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DesktopNotices.h
    ${CMAKE_CURRENT_LIST_DIR}/DesktopNotices.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MissedReservations.h
    ${CMAKE_CURRENT_LIST_DIR}/MissedReservations.cpp
  )
endif()

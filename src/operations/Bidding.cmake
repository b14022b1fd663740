# Bidding now and scheduled bids: pure rules in bwcore, the dialog and the
# window's operations in bwapp.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BidRules.h
  ${CMAKE_CURRENT_LIST_DIR}/BidRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReservationRules.h
  ${CMAKE_CURRENT_LIST_DIR}/ReservationRules.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Bidding.h
    ${CMAKE_CURRENT_LIST_DIR}/BiddingBox.cpp
  )
endif()

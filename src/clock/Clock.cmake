# Setting the clock by SNTP: the packet and its arithmetic in bwcore, the
# exchange on a UDP socket in bwapp.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SntpPacket.h
  ${CMAKE_CURRENT_LIST_DIR}/SntpPacket.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SntpQuery.h
    ${CMAKE_CURRENT_LIST_DIR}/SntpQuery.cpp
  )
endif()

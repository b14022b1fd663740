# Setting the clock by SNTP, and the correction kept where it cannot be set.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClockAdjust.h
    ${CMAKE_CURRENT_LIST_DIR}/ClockAdjust.cpp
  )
endif()

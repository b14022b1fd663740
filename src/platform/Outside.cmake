if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Outside.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemOutside.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemOutside.cpp
  )
endif()

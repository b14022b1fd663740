# Qt's own texts in Japanese.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/QtJapanese.h
    ${CMAKE_CURRENT_LIST_DIR}/QtJapanese.cpp
  )
endif()

# The whole-list commands' rules: sort, total, remaining time.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ListTools.h
  ${CMAKE_CURRENT_LIST_DIR}/ListTools.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ListCommands.cpp
  )
endif()

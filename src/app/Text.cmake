# Pure files go to bwcore, Qt files to bwapp (skipped in core-only builds).
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SjisText.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/QtText.cpp
  )
endif()

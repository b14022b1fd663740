# Page readers: pure functions of page bytes, in the core.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EucText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Markers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ItemPage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OperationPages.cpp
)
# The window's side: saved pages, lists, log and caption.
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SavedPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PageReading.cpp
  )
endif()

# The refresh cycle and the one-second tick: pure rules in bwcore, the
# operation objects in bwapp; the window as operations see it.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RefreshRules.h
  ${CMAKE_CURRENT_LIST_DIR}/RefreshRules.cpp
)
if(NOT BW_CORE_ONLY)
  target_sources(bwapp PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OperationHost.h
    ${CMAKE_CURRENT_LIST_DIR}/RefreshState.h
    ${CMAKE_CURRENT_LIST_DIR}/RefreshCycle.h
    ${CMAKE_CURRENT_LIST_DIR}/RefreshCycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DetailWalk.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Tick.h
    ${CMAKE_CURRENT_LIST_DIR}/Tick.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LaterOperations.h
    ${CMAKE_CURRENT_LIST_DIR}/LaterOperations.cpp
  )
endif()

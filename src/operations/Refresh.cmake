# The refresh cycle and the one-second tick: pure rules in bwcore, the
# window's handlers in bwapp.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RefreshRules.h
  ${CMAKE_CURRENT_LIST_DIR}/RefreshRules.cpp
)

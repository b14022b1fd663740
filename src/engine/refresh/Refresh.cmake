# The refresh cycle with the detail walk, its rules, page chains and the end alert.
bw_sources(
  CORE RefreshRules.h RefreshRules.cpp ChainRules.h ChainRules.cpp EndAlertIndex.h EndAlertIndex.cpp
  ENGINE RefreshState.h RefreshCycle.h RefreshCycle.cpp DetailWalk.cpp
)

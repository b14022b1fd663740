# The refresh cycle and the one-second tick: pure rules in bwcore, the
# operation objects in bwapp; the window as operations see it.
bw_sources(
  CORE RefreshRules.h RefreshRules.cpp
  APP OperationHost.h RefreshState.h RefreshCycle.h RefreshCycle.cpp DetailWalk.cpp Tick.h
      Tick.cpp
)

# The whole-list commands' rules: sort, total, remaining time.
bw_sources(
  CORE ListTools.h ListTools.cpp
  APP ListCommands.cpp
)

# The quiet window before a scheduled bid: its rule in bwcore, the window's
# side of it (the held completions) in bwapp.
bw_sources(
  CORE QuietRules.h QuietRules.cpp
  APP QuietWindow.h QuietWindow.cpp
)

# Page readers: pure functions of page bytes, in the core; the window's side
# (saved pages, lists, log and caption) in bwapp.
bw_sources(
  CORE EucText.cpp Markers.cpp StatusPage.cpp ItemPage.cpp OperationPages.cpp
  APP SavedPage.cpp
)

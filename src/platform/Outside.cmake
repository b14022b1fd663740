# The outside world as the program asks it: the seam and its real wiring.
bw_sources(
  ENGINE Outside.h
  WINDOW SystemOutside.h SystemOutside.cpp
)

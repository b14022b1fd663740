# The outside world as the program asks it: the seam and its real wiring.
bw_sources(
  APP Outside.h SystemOutside.h SystemOutside.cpp
)

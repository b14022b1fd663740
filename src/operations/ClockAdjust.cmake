# Setting the clock by SNTP, and the correction kept where it cannot be set.
bw_sources(APP ClockAdjust.h ClockAdjust.cpp)

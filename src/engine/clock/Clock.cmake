# The clock: the SNTP packet (pure), one exchange, the corrected world and
# the clock adjustment.
bw_sources(
  CORE SntpPacket.h SntpPacket.cpp SntpFilter.h SntpFilter.cpp
  ENGINE SntpQuery.h SntpQuery.cpp CorrectedOutside.h CorrectedOutside.cpp ClockAdjust.h
         ClockAdjust.cpp
)

# Setting the clock by SNTP: the packet and its arithmetic in bwcore, the
# exchange on a UDP socket and the corrected clock in bwapp.
bw_sources(
  CORE SntpPacket.h SntpPacket.cpp
  APP SntpQuery.h SntpQuery.cpp CorrectedOutside.h CorrectedOutside.cpp
)

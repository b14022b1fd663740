# The end alert's index of rows by end time, pure in bwcore.
bw_sources(CORE EndAlertIndex.h EndAlertIndex.cpp)

# The list store: list files written on a thread of their own.
bw_sources(CORE BackgroundWriter.h BackgroundWriter.cpp)

# No core dump of the running program.
bw_sources(CORE Undumpable.h Undumpable.cpp)

# The engine's top: the one-second tick over every feature, and what the
# operations are given.
bw_sources(ENGINE OperationHost.h Tick.h Tick.cpp)

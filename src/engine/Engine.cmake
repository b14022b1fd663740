# The engine's top: the one-second tick over every feature, and what the
# operations are given.
bw_sources(ENGINE Face.h Run.h Services.h Engine.h Engine.cpp Tick.h Tick.cpp)

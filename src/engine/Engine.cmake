# The engine's top: every part wired, and the one-second tick over every feature.
bw_sources(ENGINE Engine.h Engine.cpp Tick.h Tick.cpp)

# What the program's own dialogs share.
bw_sources(
  APP DialogButtons.h DialogButtons.cpp
)

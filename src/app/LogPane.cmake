# How a line goes into the log pane.
bw_sources(
  APP LogPane.h LogPane.cpp
)

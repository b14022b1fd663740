# Where the settings file, the data folder, the help page and the category file live.
bw_sources(
  ENGINE FileLocations.h FileLocations.cpp
)

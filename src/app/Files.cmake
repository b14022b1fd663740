# Whole files in and out: bounded reads of regular files, checked atomic
# replacement.
bw_sources(
  CORE FileBytes.h FileBytes.cpp
  APP QtFiles.h
)

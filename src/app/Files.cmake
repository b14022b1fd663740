# Whole files in and out: bounded reads of regular files, checked atomic
# replacement; what was read from saved pages, kept while they do not change.
bw_sources(
  CORE FileBytes.h FileBytes.cpp SavedPageMemo.h SavedPageMemo.cpp
  APP QtFiles.h
)

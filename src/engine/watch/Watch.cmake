# Watch-list add and remove.
bw_sources(CORE WatchEditRules.h WatchEditRules.cpp ENGINE WatchListEdit.h WatchListEdit.cpp)

# The search tab and the category file.
bw_sources(CORE CategoryTree.h CategoryTree.cpp ENGINE Search.h Search.cpp)

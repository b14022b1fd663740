# How far page chains go (the refresh cycle's and the search's): pure.
bw_sources(CORE ChainRules.h ChainRules.cpp)

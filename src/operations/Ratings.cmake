# Ratings and feedback: the feedback page's address and file in bwcore.
bw_sources(
  CORE RatingRules.h RatingRules.cpp
)

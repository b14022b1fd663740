# Ratings and feedback: the feedback page's address and file in bwcore, the
# operation in bwapp.
bw_sources(
  CORE RatingRules.h RatingRules.cpp
  APP Ratings.h Ratings.cpp
)

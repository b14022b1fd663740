# Ratings and feedback.
bw_sources(CORE RatingRules.h RatingRules.cpp ENGINE Ratings.h Ratings.cpp)

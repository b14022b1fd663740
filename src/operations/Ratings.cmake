# Ratings and feedback: the feedback page's address and file in bwcore.
target_sources(bwcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RatingRules.h
  ${CMAKE_CURRENT_LIST_DIR}/RatingRules.cpp
)

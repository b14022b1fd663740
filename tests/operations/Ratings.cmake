bw_add_test(test_rating_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/RatingRulesTest.cpp)

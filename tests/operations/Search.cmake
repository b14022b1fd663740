bw_add_test(test_category_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeTest.cpp LIBS bwsim)
bw_add_test(test_search_ratings_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/SearchRatingsWindowTest.cpp LIBS bwsim)

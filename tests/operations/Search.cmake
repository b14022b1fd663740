bw_add_test(test_category_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeTest.cpp LIBS bwsim)

bw_add_test(test_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowTest.cpp)
bw_add_test(test_window_single_instance SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowSingleInstanceTest.cpp)

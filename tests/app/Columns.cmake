bw_add_test(test_columns_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/ColumnsWindowTest.cpp)

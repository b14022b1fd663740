bw_add_test(test_close_signals SOURCES ${CMAKE_CURRENT_LIST_DIR}/CloseSignalsTest.cpp)

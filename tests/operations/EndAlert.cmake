bw_add_test(test_end_alert_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndAlertIndexTest.cpp)

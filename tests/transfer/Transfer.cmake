bw_add_test(test_endpoints SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndpointsTest.cpp)

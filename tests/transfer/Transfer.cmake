bw_add_test(test_endpoints SOURCES ${CMAKE_CURRENT_LIST_DIR}/EndpointsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RequestFormTest.cpp)
bw_add_test(test_httpthread SOURCES ${CMAKE_CURRENT_LIST_DIR}/HttpThreadTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopbackServer.cpp)

bw_add_test(test_readers
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/EucTextTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StatusPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ItemPageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OperationPagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MarkersTest.cpp)
bw_add_test(test_page_reading SOURCES ${CMAKE_CURRENT_LIST_DIR}/PageReadingTest.cpp)
bw_add_test(test_sim_pages SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimPagesTest.cpp LIBS bwsim)

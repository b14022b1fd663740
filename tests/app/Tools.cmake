bw_add_test(test_list_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListToolsTest.cpp)
bw_add_test(test_list_tools_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListToolsWindowTest.cpp)

bw_add_test(test_list_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFileTest.cpp)
bw_add_test(test_settings_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsFileTest.cpp)

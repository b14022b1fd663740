bw_add_test(test_desktop_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopWindowTest.cpp)
bw_add_test(test_keep_awake_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/KeepAwakeIndexTest.cpp)

bw_add_test(test_desktop_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopWindowTest.cpp)

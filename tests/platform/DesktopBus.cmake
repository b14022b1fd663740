bw_add_test(test_desktop_bus SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopBusTest.cpp LIBS Qt6::DBus)

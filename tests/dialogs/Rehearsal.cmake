bw_add_test(test_rehearsal_controls SOURCES ${CMAKE_CURRENT_LIST_DIR}/RehearsalControlsTest.cpp)

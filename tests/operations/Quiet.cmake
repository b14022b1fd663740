bw_add_test(test_quiet_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuietRulesTest.cpp)
bw_add_test(test_quiet_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/QuietWindowTest.cpp LIBS bwsim)

bw_add_test(test_countdown_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/CountdownRulesTest.cpp)

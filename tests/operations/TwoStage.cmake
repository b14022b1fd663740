bw_add_test(test_two_stage_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwoStageRulesTest.cpp)
bw_add_test(test_two_stage_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/TwoStageWindowTest.cpp LIBS bwsim)
bw_add_test(test_groups_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/GroupsWindowTest.cpp LIBS bwsim)
bw_add_test(test_group_rules SOURCES ${CMAKE_CURRENT_LIST_DIR}/GroupRulesTest.cpp)

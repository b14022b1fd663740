bw_add_test(test_refresh_rules SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RefreshRulesTest.cpp
)
bw_add_test(test_refresh_window SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/RefreshWindowTest.cpp
  LIBS bwsim
)

bw_add_test(test_sim SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SimTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimPagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimRulesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SimNetTest.cpp
  LIBS bwsim
)

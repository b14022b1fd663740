bw_add_test(test_pages_rules SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PagesRulesTest.cpp
)

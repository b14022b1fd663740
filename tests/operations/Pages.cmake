bw_add_test(test_pages_rules SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PagesRulesTest.cpp
)
bw_add_test(test_pages_window SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/PagesWindow.h
  ${CMAKE_CURRENT_LIST_DIR}/PagesWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BrowserPagesWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MailWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WatchEditWindowTest.cpp
  LIBS bwsim
)

bw_add_test(test_app SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SjisTextTest.cpp
)

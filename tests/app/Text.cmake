bw_add_test(test_text SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SjisTextTest.cpp
)

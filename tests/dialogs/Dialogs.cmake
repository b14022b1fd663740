bw_add_test(test_option_box SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/OptionBoxTest.cpp
)

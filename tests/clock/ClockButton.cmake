bw_add_test(test_clock_button SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClockButtonTest.cpp
  LIBS bwsim
)

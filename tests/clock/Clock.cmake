bw_add_test(test_sntp_packet SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SntpPacketTest.cpp
)
bw_add_test(test_sntp_query SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SntpQueryTest.cpp
  LIBS bwsim
)
bw_add_test(test_clock_window SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClockWindowTest.cpp
  LIBS bwsim
)
bw_add_test(test_sntp_filter SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SntpFilterTest.cpp
)
bw_add_test(test_sntp_best SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/SntpBestTest.cpp
  LIBS bwsim
)
bw_add_test(test_clock_quiet SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ClockQuietTest.cpp
  LIBS bwsim
)

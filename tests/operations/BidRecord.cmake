bw_add_test(test_bid_record SOURCES ${CMAKE_CURRENT_LIST_DIR}/BidRecordTest.cpp)
bw_add_test(test_bid_record_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/BidRecordWindowTest.cpp
  LIBS bwsim)

bw_add_test(test_bid_rules SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BidRulesTest.cpp
)
bw_add_test(test_bidding_box SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BiddingBoxTest.cpp
)
bw_add_test(test_bidding_window SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BiddingWindowTest.cpp
  LIBS bwsim
)
